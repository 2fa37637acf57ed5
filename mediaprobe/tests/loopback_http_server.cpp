// A small HTTP server on a loopback address for tests, plain or TLS, answering as the test says.
#include "loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::size_t kMaxRequestBytes = 1 << 20;
constexpr int kPollMs = 20;

// Waits briefly for bytes, so that the server notices when it must stop.
bool readable(int socket, gnutls_session_t session) {
    if (session != nullptr && gnutls_record_check_pending(session) > 0) {
        return true;
    }
    pollfd watch{socket, POLLIN, 0};
    return poll(&watch, 1, kPollMs) > 0;
}

}  // namespace

bool LoopbackHttpServer::Reply::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (stopping_) {
            return false;
        }
        const ssize_t count =
            session_ != nullptr
                ? gnutls_record_send(session_, bytes.data() + sent, bytes.size() - sent)
                : ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

LoopbackHttpServer::LoopbackHttpServer(const std::string& address, Handler handler, Tls tls,
                                       const Certificate& certificate, std::uint16_t port)
    : handler_(std::move(handler)), tls_(tls) {
    if (tls_ != Tls::Never &&
        (gnutls_certificate_allocate_credentials(&credentials_) != GNUTLS_E_SUCCESS ||
         gnutls_certificate_set_x509_key_file(credentials_, certificate.certificateFile.c_str(),
                                              certificate.keyFile.c_str(),
                                              GNUTLS_X509_FMT_PEM) != GNUTLS_E_SUCCESS)) {
        return;
    }
    sockaddr_storage where{};
    socklen_t size = 0;
    auto* ipv4 = reinterpret_cast<sockaddr_in*>(&where);
    auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&where);
    if (inet_pton(AF_INET, address.c_str(), &ipv4->sin_addr) == 1 &&
        (ntohl(ipv4->sin_addr.s_addr) >> 24) == 127) {
        ipv4->sin_family = AF_INET;
        ipv4->sin_port = htons(port);
        size = sizeof *ipv4;
    } else if (inet_pton(AF_INET6, address.c_str(), &ipv6->sin6_addr) == 1 &&
               IN6_IS_ADDR_LOOPBACK(&ipv6->sin6_addr)) {
        ipv6->sin6_family = AF_INET6;
        ipv6->sin6_port = htons(port);
        size = sizeof *ipv6;
    } else {
        return;  // loopback only
    }
    listener_ = socket(where.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    if (listener_ >= 0) {
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    }
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&where), size) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &size) != 0) {
        if (listener_ >= 0) {
            close(listener_);
        }
        listener_ = -1;
        return;
    }
    port_ = ntohs(where.ss_family == AF_INET6 ? ipv6->sin6_port : ipv4->sin_port);
    thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stopping_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    if (listener_ >= 0) {
        close(listener_);
    }
    if (credentials_ != nullptr) {
        gnutls_certificate_free_credentials(credentials_);
    }
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void LoopbackHttpServer::serve() {
    while (!stopping_) {
        pollfd watch{listener_, POLLIN, 0};
        if (poll(&watch, 1, kPollMs) <= 0) {
            continue;
        }
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            answer(connection);
            close(connection);
        }
    }
}

gnutls_session_t LoopbackHttpServer::startTls(int connection) {
    gnutls_session_t session = nullptr;
    if (gnutls_init(&session, GNUTLS_SERVER) != GNUTLS_E_SUCCESS) {
        return nullptr;
    }
    gnutls_set_default_priority(session);
    gnutls_credentials_set(session, GNUTLS_CRD_CERTIFICATE, credentials_);
    gnutls_transport_set_int(session, connection);
    gnutls_handshake_set_timeout(session, 10000);
    int result = 0;
    do {
        result = gnutls_handshake(session);
    } while (result < 0 && gnutls_error_is_fatal(result) == 0);
    if (result < 0) {
        // As TLS servers do: an alert, then the end of the connection after
        // the client's bytes (so that no reset takes the alert away).
        gnutls_alert_send_appropriate(session, result);
        gnutls_deinit(session);
        shutdown(connection, SHUT_WR);
        char drained[4096];
        while (!stopping_ && readable(connection, nullptr) &&
               recv(connection, drained, sizeof drained, 0) > 0) {
        }
        return nullptr;
    }
    return session;
}

bool LoopbackHttpServer::readRequest(int connection, gnutls_session_t session, Request& request) {
    std::string received;
    std::size_t headEnd = std::string::npos;
    std::size_t wanted = std::string::npos;
    char piece[4096];
    while (!stopping_ && received.size() < kMaxRequestBytes) {
        if (headEnd != std::string::npos && received.size() >= wanted) {
            break;
        }
        if (!readable(connection, session)) {
            continue;
        }
        const ssize_t count = session != nullptr ? gnutls_record_recv(session, piece, sizeof piece)
                                                 : recv(connection, piece, sizeof piece, 0);
        if (count <= 0) {
            break;
        }
        received.append(piece, static_cast<std::size_t>(count));
        if (session == nullptr && received.rfind("\x16\x03", 0) == 0) {
            // A TLS handshake where HTTP was expected: refused in HTTP, as
            // plain web servers do.
            Reply(connection, nullptr, stopping_)
                .send("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return false;
        }
        if (headEnd == std::string::npos &&
            (headEnd = received.find("\r\n\r\n")) != std::string::npos) {
            std::size_t length = 0;
            const std::string head = received.substr(0, headEnd);
            for (std::size_t at = head.find("\r\n"); at != std::string::npos;
                 at = head.find("\r\n", at + 2)) {
                if (strncasecmp(head.c_str() + at + 2, "Content-Length:", 15) == 0) {
                    length = std::stoul(head.substr(at + 17));
                }
            }
            wanted = headEnd + 4 + length;
        }
    }
    if (headEnd == std::string::npos) {
        return false;
    }
    request.head = received.substr(0, headEnd);
    request.body = received.substr(headEnd + 4);
    request.tls = session != nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    return true;
}

void LoopbackHttpServer::answer(int connection) {
    gnutls_session_t session = tls_ == Tls::Always ? startTls(connection) : nullptr;
    if (tls_ == Tls::Always && session == nullptr) {
        return;
    }
    Request request;
    bool read = readRequest(connection, session, request);
    if (read && tls_ == Tls::OnUpgrade && request.head.rfind("OPTIONS * ", 0) == 0 &&
        strcasestr(request.head.c_str(), "\r\nUpgrade: TLS/") != nullptr) {
        Reply(connection, nullptr, stopping_)
            .send("HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\n"
                  "Upgrade: TLS/1.2,TLS/1.1,TLS/1.0\r\n\r\n");
        session = startTls(connection);
        read = session != nullptr && readRequest(connection, session, request);
    }
    if (read) {
        Reply reply(connection, session, stopping_);
        handler_(request, reply);
    }
    if (session != nullptr) {
        gnutls_bye(session, GNUTLS_SHUT_WR);
        gnutls_deinit(session);
    }
}
