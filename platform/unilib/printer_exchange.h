// One printer-protocol request and its answer through the connection callbacks.
#pragma once

#include <string>
#include <vector>

#include "unilib/printer_request.h"
#include "unilib/unilib.h"

namespace unilib {

// How a connection carries its bytes: as they are, in TLS from the first
// byte ("ipps://"), or in TLS after asking a plain connection to switch
// (what a printer answering 426 Upgrade Required wants).
enum class Transport { Plain, Tls, TlsUpgrade };

// What one request needs to reach the printer.
struct Connection {
    std::string host;                    // as the address wrote it (no brackets)
    std::vector<std::string> addresses;  // what it stands for, tried in order
    unsigned port = 0;
    int timeoutSeconds = 0;
    Transport transport = Transport::Plain;
    std::string pinFile;  // the trusted printer certificates, for TLS
    UnilibConnectCallback connect = nullptr;
    UnilibDisconnectCallback disconnect = nullptr;
    UnilibSendCallback send = nullptr;
    UnilibReceiveCallback receive = nullptr;
};

// Connects, sends the request, reads the whole answer and disconnects. Returns
// a Unilib result; on UNILIB_OK body holds the answer body.
int exchange(const Connection& connection, const PrinterRequest& request, std::string& body);

}  // namespace unilib
