#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP server on a loopback address for tests: it reads each request
// (head and Content-Length body) and lets the test's handler write whatever
// answer it likes, well-formed or not. It serves one connection at a time and
// runs exactly as long as the object lives.
class LoopbackHttpServer {
  public:
    struct Request {
        std::string head;
        std::string body;
    };

    // What a handler writes its answer through.
    class Reply {
      public:
        Reply(int socket, const std::atomic<bool>& stopping) : socket_(socket), stopping_(stopping) {}
        // False once the client went away or the server is stopping.
        bool send(const std::string& bytes);

      private:
        int socket_;
        const std::atomic<bool>& stopping_;
    };

    using Handler = std::function<void(const Request&, Reply&)>;

    // address: a loopback address such as "127.0.0.1"; the port is chosen by the system.
    LoopbackHttpServer(const std::string& address, Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool listening() const { return listener_ >= 0; }
    std::uint16_t port() const { return port_; }
    std::vector<Request> requests() const;

  private:
    void serve();
    void answer(int connection);

    Handler handler_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};
