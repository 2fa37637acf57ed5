// One connection to the printer through the program's callbacks, plain or TLS.
#include "unilib/channel.h"

#include <cerrno>
#include <cstring>

#include "unilib/answer_reader.h"
#include "unilib/certificate_pins.h"
#include "unilib/failure.h"
#include "unilib/host_name.h"
#include "unilib/http_head.h"
#include "unilib/ipp_address.h"

namespace unilib {

namespace {

bool isTimeOut(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == ETIMEDOUT || error == EINPROGRESS;
}

// What a connect callback's failure value says.
std::string connectFailure(int error, int seconds) {
    if (isTimeOut(error)) {
        return "no answer within " + std::to_string(seconds) + " s";
    }
    if (error == 0) {
        return "no socket could be made";
    }
    // 1 (EPERM) would read as success, so the callbacks return it negated.
    return std::strerror(error == -1 ? EPERM : error);
}

int secondsLeft(Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>((left.count() + 999) / 1000);
}

}  // namespace

std::string transferFailureReason(const char* step, int error, int timeoutSeconds) {
    if (isTimeOut(error)) {
        return "the printer did not answer within " + std::to_string(timeoutSeconds) + " s";
    }
    return std::string(step) + " the printer failed: " +
           (error > 0 || error == -1 ? std::strerror(error == -1 ? EPERM : error)
                                     : "error " + std::to_string(error));
}

std::string hostField(const Connection& connection, const std::string& connectedAddress) {
    if (isLoopbackAddress(connectedAddress)) {
        return "localhost:" + std::to_string(connection.port);
    }
    std::string host = lowerAscii(connection.host);
    if (!host.empty() && host.back() == '.') {
        host.pop_back();
    }
    return authority(host, connection.port);
}

Channel::Channel(const Connection& connection, Deadline deadline)
    : connection_(connection), deadline_(deadline), socket_(connection.disconnect) {}

Channel::~Channel() {
    if (session_ != nullptr) {
        gnutls_deinit(session_);
    }
    if (credentials_ != nullptr) {
        gnutls_certificate_free_credentials(credentials_);
    }
}

int Channel::open() {
    const std::string where = authority(connection_.host, connection_.port);
    std::string tried;
    for (const std::string& address : connection_.addresses) {
        const int left = secondsLeft(deadline_);
        if (left <= 0) {
            break;
        }
        const int seconds = std::min(connection_.timeoutSeconds, left);
        const int32_t result = connection_.connect(socket_.address(), address.c_str(),
                                                   static_cast<int32_t>(connection_.port), nullptr,
                                                   seconds, seconds);
        if (result == 1) {
            address_ = address;
            return UNILIB_OK;
        }
        socket_.close();
        const std::string why = connectFailure(result, seconds);
        tried += (tried.empty() ? "" : "; ") +
                 (address == connection_.host ? why : address + ": " + why);
    }
    if (tried.empty()) {
        return fail(UNILIB_TIMED_OUT, "no connection to " + where + " within " +
                                          std::to_string(connection_.timeoutSeconds) + " s");
    }
    return fail(UNILIB_CONNECT_FAILED, "cannot connect to " + where + " (" + tried + ")");
}

int Channel::askUpgrade() {
    const std::string request = "OPTIONS * HTTP/1.1\r\nHost: " + hostField(connection_, address_) +
                                "\r\nConnection: Upgrade\r\nUpgrade: TLS/1.2,TLS/1.1,TLS/1.0"
                                "\r\nContent-Length: 0\r\n\r\n";
    if (const int sent = send(request); sent != UNILIB_OK) {
        return sent;
    }
    // The printer sends nothing after its 101 until our TLS handshake starts,
    // so reading in pieces takes no TLS bytes away from GnuTLS.
    std::string head;
    char piece[512];
    for (;;) {
        int32_t count = 0;
        if (const int received = receivePlain(piece, sizeof piece, count); received != UNILIB_OK) {
            return received;
        }
        if (count == 0) {
            return fail(UNILIB_INCOMPLETE_ANSWER,
                        "the printer closed the connection instead of switching to TLS");
        }
        std::string_view rest(piece, static_cast<std::size_t>(count));
        const HeadProgress progress = collectHttpHead(head, rest, AnswerReader::kMaxHeadBytes);
        if (progress == HeadProgress::More) {
            continue;
        }
        HttpHead parsed(head);
        int status = 0;
        if (progress == HeadProgress::TooLong || !parsed.readStatusLine(status) || !rest.empty()) {
            return fail(UNILIB_MALFORMED_ANSWER,
                        "the printer's answer to the switch to TLS is not valid HTTP");
        }
        if (status != 101) {
            return fail(UNILIB_PRINTER_REFUSED, "the printer asked for TLS but refused to switch "
                                                "to it (HTTP " + std::to_string(status) + ")");
        }
        return UNILIB_OK;
    }
}

int Channel::startTls() {
    if (gnutls_certificate_allocate_credentials(&credentials_) != GNUTLS_E_SUCCESS ||
        gnutls_init(&session_, GNUTLS_CLIENT) != GNUTLS_E_SUCCESS) {
        return fail(UNILIB_OUT_OF_MEMORY, "no memory for TLS");
    }
    int error = gnutls_set_default_priority(session_);
    if (error == GNUTLS_E_SUCCESS) {
        error = gnutls_credentials_set(session_, GNUTLS_CRD_CERTIFICATE, credentials_);
    }
    // Server names only: an address in SNI is not allowed.
    if (error == GNUTLS_E_SUCCESS && isHostName(connection_.host)) {
        error = gnutls_server_name_set(session_, GNUTLS_NAME_DNS, connection_.host.data(),
                                       connection_.host.size());
    }
    if (error != GNUTLS_E_SUCCESS) {
        return tlsFailure(error);
    }
    gnutls_transport_set_ptr(session_, this);
    gnutls_transport_set_push_function(session_, &Channel::push);
    gnutls_transport_set_pull_function(session_, &Channel::pull);
    do {
        error = gnutls_handshake(session_);
    } while (error < 0 && gnutls_error_is_fatal(error) == 0);
    if (error < 0) {
        return tlsFailure(error);
    }
    return checkCertificate();
}

int Channel::checkCertificate() {
    const std::string key = pinKey(connection_.host, connection_.port);
    unsigned count = 0;
    const gnutls_datum_t* chain = gnutls_certificate_get_peers(session_, &count);
    if (gnutls_certificate_type_get(session_) != GNUTLS_CRT_X509 || chain == nullptr ||
        count == 0) {
        return fail(UNILIB_TLS_FAILED, "the printer at " + key + " showed no certificate");
    }
    const std::string presented = certificateFingerprint(
        std::string_view(reinterpret_cast<const char*>(chain[0].data), chain[0].size));
    std::string pinned;
    std::string reason;
    switch (CertificatePins(connection_.pinFile).check(key, presented, pinned, reason)) {
        case PinCheck::Matches:
        case PinCheck::Recorded:
            return UNILIB_OK;
        case PinCheck::Changed:
            setChangedCertificate(presented);
            return fail(UNILIB_CERTIFICATE_CHANGED,
                        "the certificate of the printer at " + key + " has changed: trusted SHA256 " +
                            pinned + ", now SHA256 " + presented +
                            "; it is refused until the new one is trusted on purpose");
        case PinCheck::Failed:
            break;
    }
    return fail(UNILIB_TLS_FAILED, reason);
}

int Channel::tlsFailure(int error) {
    if (transportError_ == ETIMEDOUT) {
        return fail(UNILIB_TIMED_OUT, transferFailureReason("", ETIMEDOUT, connection_.timeoutSeconds));
    }
    if (transportError_ != 0) {
        return fail(UNILIB_RECEIVE_FAILED,
                    transferFailureReason("talking to", transportError_, connection_.timeoutSeconds));
    }
    const std::string what = firstBytes_.rfind("HTTP/", 0) == 0
                                 ? "the printer answered in plain HTTP, not TLS"
                                 : gnutls_strerror(error);
    return fail(UNILIB_TLS_FAILED,
                "TLS with " + authority(connection_.host, connection_.port) + " failed: " + what);
}

int Channel::send(std::string_view bytes) {
    if (session_ == nullptr) {
        const int32_t result = connection_.send(socket_.socket(), bytes.data(), nullptr,
                                                static_cast<int32_t>(bytes.size()));
        if (result != 1) {
            return fail(UNILIB_SEND_FAILED, transferFailureReason("sending to", result,
                                                                  connection_.timeoutSeconds));
        }
        return UNILIB_OK;
    }
    while (!bytes.empty()) {
        const ssize_t sent = gnutls_record_send(session_, bytes.data(), bytes.size());
        if (sent == GNUTLS_E_AGAIN || sent == GNUTLS_E_INTERRUPTED) {
            continue;
        }
        if (sent < 0) {
            return tlsFailure(static_cast<int>(sent)) == UNILIB_OUT_OF_MEMORY ? UNILIB_OUT_OF_MEMORY
                                                                              : UNILIB_SEND_FAILED;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return UNILIB_OK;
}

int Channel::receivePlain(char* buffer, int32_t size, int32_t& count) {
    count = 0;
    const int32_t result = connection_.receive(socket_.socket(), buffer, size, &count);
    if (result != 1 || count < 0 || count > size) {
        count = 0;
        return fail(isTimeOut(result) ? UNILIB_TIMED_OUT : UNILIB_RECEIVE_FAILED,
                    transferFailureReason("receiving from", result, connection_.timeoutSeconds));
    }
    return UNILIB_OK;
}

int Channel::receive(char* buffer, int32_t size, int32_t& count) {
    if (session_ == nullptr) {
        return receivePlain(buffer, size, count);
    }
    for (;;) {
        const ssize_t received = gnutls_record_recv(session_, buffer, static_cast<size_t>(size));
        if (received == GNUTLS_E_AGAIN || received == GNUTLS_E_INTERRUPTED) {
            continue;
        }
        // A printer that closes without TLS's closing alert has still sent
        // what it sent; the answer's own framing says whether that is all.
        if (received == 0 || received == GNUTLS_E_PREMATURE_TERMINATION) {
            count = 0;
            return UNILIB_OK;
        }
        if (received < 0) {
            count = 0;
            const int result = tlsFailure(static_cast<int>(received));
            return result == UNILIB_TLS_FAILED ? UNILIB_RECEIVE_FAILED : result;
        }
        count = static_cast<int32_t>(received);
        return UNILIB_OK;
    }
}

ssize_t Channel::push(gnutls_transport_ptr_t self, const void* data, size_t size) {
    auto* channel = static_cast<Channel*>(self);
    const int32_t result =
        channel->connection_.send(channel->socket_.socket(), static_cast<const char*>(data),
                                  nullptr, static_cast<int32_t>(size));
    if (result != 1) {
        channel->transportError_ = result == 0 ? EIO : result;
        gnutls_transport_set_errno(channel->session_, ECONNRESET);
        return -1;
    }
    return static_cast<ssize_t>(size);
}

ssize_t Channel::pull(gnutls_transport_ptr_t self, void* data, size_t size) {
    auto* channel = static_cast<Channel*>(self);
    if (std::chrono::steady_clock::now() > channel->deadline_) {
        channel->transportError_ = ETIMEDOUT;
        gnutls_transport_set_errno(channel->session_, ECONNRESET);
        return -1;
    }
    int32_t count = 0;
    const int32_t result = channel->connection_.receive(
        channel->socket_.socket(), static_cast<char*>(data),
        static_cast<int32_t>(std::min<size_t>(size, INT32_MAX)), &count);
    if (result != 1 || count < 0 || static_cast<size_t>(count) > size) {
        channel->transportError_ = result == 1 || result == 0 ? EIO : result;
        gnutls_transport_set_errno(channel->session_, ECONNRESET);
        return -1;
    }
    if (channel->firstBytes_.size() < 5) {
        channel->firstBytes_.append(static_cast<const char*>(data),
                                    std::min<std::size_t>(static_cast<std::size_t>(count), 5));
    }
    return count;
}

}  // namespace unilib
