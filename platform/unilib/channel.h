// One connection to the printer through the program's callbacks, plain or TLS.
#pragma once

#include <gnutls/gnutls.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "unilib/printer_exchange.h"
#include "unilib/socket_guard.h"

namespace unilib {

using Deadline = std::chrono::steady_clock::time_point;

// Every step returns a Unilib result and, on failure, records its reason
// (failure.h). The callbacks' failure values are read as the system error
// codes the program's socket layer returns. TLS is GnuTLS running over the
// callbacks, so the library still never opens a socket of its own.
class Channel {
  public:
    Channel(const Connection& connection, Deadline deadline);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Connects to the connection's addresses in turn until one answers, each
    // within what is left of the time-out.
    int open();
    // The numeric address connected to.
    const std::string& address() const { return address_; }
    // Asks the plain connection to switch to TLS (an OPTIONS request with
    // "Upgrade: TLS/1.2,..." as libcups sends it) and waits for 101.
    int askUpgrade();
    // TLS handshake, then the certificate held against the pinned one.
    int startTls();

    int send(std::string_view bytes);
    // count 0 once the printer closed the connection.
    int receive(char* buffer, int32_t size, int32_t& count);

  private:
    int receivePlain(char* buffer, int32_t size, int32_t& count);
    int checkCertificate();
    int tlsFailure(int error);
    static ssize_t push(gnutls_transport_ptr_t self, const void* data, size_t size);
    static ssize_t pull(gnutls_transport_ptr_t self, void* data, size_t size);

    const Connection& connection_;
    Deadline deadline_;
    SocketGuard socket_;
    std::string address_;
    gnutls_certificate_credentials_t credentials_ = nullptr;
    gnutls_session_t session_ = nullptr;
    int transportError_ = 0;  // what the last callback failed with, inside TLS
    std::string firstBytes_;  // of the printer's side of the handshake
};

// The Host field as libcups writes it: "localhost" when the address
// connected to is a loopback address (servers such as ippeveprinter and
// cupsd accept no other name there), otherwise the host in lower case, an
// IPv6 address in brackets; then ":PORT".
std::string hostField(const Connection& connection, const std::string& connectedAddress);

// "the printer did not answer within 20 s" and the like, for a receive or
// send callback's failure value.
std::string transferFailureReason(const char* step, int error, int timeoutSeconds);

}  // namespace unilib
