// A small HTTP server on a loopback address for tests, plain or TLS, answering as the test says.
#pragma once

#include <gnutls/gnutls.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// It reads each request (head and Content-Length body) and lets the test's
// handler write whatever answer it likes, well-formed or not. It serves one
// connection at a time and runs exactly as long as the object lives. With a
// certificate it speaks TLS from the first byte (`Tls::Always`), or switches a
// plain connection to TLS when the client asks with "OPTIONS *" and
// "Upgrade: TLS/..." (`Tls::OnUpgrade`), as IPP servers do.
class LoopbackHttpServer {
  public:
    struct Request {
        std::string head;
        std::string body;
        bool tls = false;
    };

    // What a handler writes its answer through.
    class Reply {
      public:
        Reply(int socket, gnutls_session_t session, const std::atomic<bool>& stopping)
            : socket_(socket), session_(session), stopping_(stopping) {}
        // False once the client went away or the server is stopping.
        bool send(const std::string& bytes);

      private:
        int socket_;
        gnutls_session_t session_;
        const std::atomic<bool>& stopping_;
    };

    using Handler = std::function<void(const Request&, Reply&)>;

    enum class Tls { Never, Always, OnUpgrade };
    struct Certificate {
        std::string certificateFile;
        std::string keyFile;
    };

    // address: a loopback address such as "127.0.0.1" or "::1"; the port is
    // chosen by the system unless given.
    LoopbackHttpServer(const std::string& address, Handler handler, Tls tls = Tls::Never,
                       const Certificate& certificate = {}, std::uint16_t port = 0);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool listening() const { return listener_ >= 0; }
    std::uint16_t port() const { return port_; }
    std::vector<Request> requests() const;

  private:
    void serve();
    void answer(int connection);
    // Reads one request from the connection (through TLS once session is set).
    bool readRequest(int connection, gnutls_session_t session, Request& request);
    gnutls_session_t startTls(int connection);

    Handler handler_;
    Tls tls_;
    gnutls_certificate_credentials_t credentials_ = nullptr;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};
