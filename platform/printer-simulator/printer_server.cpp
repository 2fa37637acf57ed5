// The simulated printer's server: one loopback port, one request per connection.
#include "printer_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "printer_answers.h"

namespace simulator {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxRequestBytes = 64 * 1024;
constexpr long long kHugeAnswerBytes = 100LL * 1024 * 1024;
constexpr int kSocketTimeoutMs = 2000;

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

void setTimeouts(int fd) {
    timeval value{kSocketTimeoutMs / 1000, (kSocketTimeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
}

bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Reads one request; the body (or nothing when the request is unusable).
bool readRequest(int fd, std::string& body) {
    std::string bytes;
    char piece[4096];
    std::size_t headEnd = std::string::npos;
    std::size_t length = 0;
    for (;;) {
        if (headEnd == std::string::npos) {
            headEnd = bytes.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                std::string head = bytes.substr(0, headEnd);
                std::transform(head.begin(), head.end(), head.begin(),
                               [](unsigned char c) { return std::tolower(c); });
                const std::size_t at = head.find("\r\ncontent-length:");
                if (at == std::string::npos) {
                    return false;
                }
                length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
                if (length > kMaxRequestBytes) {
                    return false;
                }
            }
        }
        if (headEnd != std::string::npos && bytes.size() >= headEnd + 4 + length) {
            body = bytes.substr(headEnd + 4, length);
            return true;
        }
        if (bytes.size() > 2 * kMaxRequestBytes) {
            return false;
        }
        const ssize_t got = recv(fd, piece, sizeof piece, 0);
        if (got <= 0) {
            return false;
        }
        bytes.append(piece, static_cast<std::size_t>(got));
    }
}

void logRequest(const SimulatorOptions& options, const std::string& operation,
                const std::string& body) {
    if (options.requestLog.empty()) {
        return;
    }
    std::ofstream log(options.requestLog, std::ios::app | std::ios::binary);
    log << operation << '\t' << body << '\n';
}

void waitForClientToLeave(int fd, Clock::time_point deadline) {
    char scratch[256];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return;
        }
        pollfd watch{fd, POLLIN, 0};
        if (poll(&watch, 1, static_cast<int>(std::min<long long>(left, 1000))) > 0 &&
            recv(fd, scratch, sizeof scratch, MSG_DONTWAIT) <= 0) {
            return;
        }
    }
}

void streamHugeAnswer(int fd) {
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kHugeAnswerBytes) +
        "\r\nConnection: close\r\n\r\n";
    if (!sendAll(fd, head.data(), head.size())) {
        return;
    }
    const std::string block(1024 * 1024, 'A');
    for (long long sent = 0; sent < kHugeAnswerBytes;
         sent += static_cast<long long>(block.size())) {
        if (!sendAll(fd, block.data(), block.size())) {
            return;
        }
    }
}

void resetConnection(int fd) {
    linger abort{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

void serveConnection(const SimulatorOptions& options, int fd, Clock::time_point deadline) {
    setTimeouts(fd);
    std::string body;
    if (!readRequest(fd, body)) {
        return;
    }
    const std::string operation = operationOf(body);
    logRequest(options, operation, body);
    if (options.hugeAnswer) {
        streamHugeAnswer(fd);
        return;
    }
    std::string answer = answerFor(options, operation);
    if (options.resetAfterBytes >= 0) {
        answer.resize(std::min(answer.size(), static_cast<std::size_t>(options.resetAfterBytes)));
    }
    if (options.stall) {
        answer.resize(answer.size() / 2);
    }
    const std::size_t piece =
        options.pieceBytes > 0 ? static_cast<std::size_t>(options.pieceBytes) : answer.size();
    for (std::size_t at = 0; at < answer.size(); at += piece) {
        if (at > 0 && options.pieceDelayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(options.pieceDelayMs));
        }
        if (!sendAll(fd, answer.data() + at, std::min(piece, answer.size() - at))) {
            return;
        }
    }
    if (options.resetAfterBytes >= 0) {
        // Give the bytes a moment to leave before the reset overtakes them.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        resetConnection(fd);
    } else if (options.stall) {
        waitForClientToLeave(fd, deadline);
    }
}

}  // namespace

int runPrinterServer(const SimulatorOptions& options) {
    Descriptor listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    if (listener.get() < 0) {
        std::perror("socket");
        return 1;
    }
    const int yes = 1;
    setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(options.port));
    // The options were checked to hold a 127.0.0.0/8 address.
    inet_pton(AF_INET, options.bindAddress.c_str(), &address.sin_addr);
    if (bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.get(), 8) != 0) {
        std::perror("bind");
        return 1;
    }
    socklen_t size = sizeof address;
    getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &size);
    std::printf("listening on %s:%u\n", options.bindAddress.c_str(), ntohs(address.sin_port));
    std::fflush(stdout);

    const auto deadline = Clock::now() + std::chrono::milliseconds(options.lifetimeMs);
    for (int served = 0; served < options.maxConnections;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            break;
        }
        pollfd watch{listener.get(), POLLIN, 0};
        if (poll(&watch, 1, static_cast<int>(left)) <= 0) {
            continue;
        }
        Descriptor client(accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (client.get() < 0) {
            continue;
        }
        ++served;
        serveConnection(options, client.get(), deadline);
    }
    return 0;
}

}  // namespace simulator
