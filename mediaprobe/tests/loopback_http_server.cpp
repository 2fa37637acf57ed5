#include "loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::size_t kMaxRequestBytes = 1 << 20;

}  // namespace

bool LoopbackHttpServer::Reply::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (stopping_) {
            return false;
        }
        const ssize_t count =
            ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

LoopbackHttpServer::LoopbackHttpServer(const std::string& address, Handler handler)
    : handler_(std::move(handler)) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1 ||
        (ntohl(where.sin_addr.s_addr) >> 24) != 127) {
        return;  // loopback only
    }
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t size = sizeof where;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&where), size) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &size) != 0) {
        if (listener_ >= 0) {
            close(listener_);
        }
        listener_ = -1;
        return;
    }
    port_ = ntohs(where.sin_port);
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
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void LoopbackHttpServer::serve() {
    while (!stopping_) {
        pollfd watch{listener_, POLLIN, 0};
        if (poll(&watch, 1, 20) <= 0) {
            continue;
        }
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            answer(connection);
            close(connection);
        }
    }
}

void LoopbackHttpServer::answer(int connection) {
    Request request;
    std::string received;
    std::size_t headEnd = std::string::npos;
    std::size_t wanted = std::string::npos;
    char piece[4096];
    while (!stopping_ && received.size() < kMaxRequestBytes) {
        if (headEnd != std::string::npos && received.size() >= wanted) {
            break;
        }
        pollfd watch{connection, POLLIN, 0};
        if (poll(&watch, 1, 20) <= 0) {
            continue;
        }
        const ssize_t count = recv(connection, piece, sizeof piece, 0);
        if (count <= 0) {
            break;
        }
        received.append(piece, static_cast<std::size_t>(count));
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
        return;
    }
    request.head = received.substr(0, headEnd);
    request.body = received.substr(headEnd + 4);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
    }
    Reply reply(connection, stopping_);
    handler_(request, reply);
}
