#include "sockets/tcp_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "refusing_port.h"

namespace {

// A listening socket on 127.0.0.1 with a port chosen by the system.
class Listener {
  public:
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 4);
        socklen_t size = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { close(fd_); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    std::uint16_t port() const { return port_; }
    int acceptOne() { return accept(fd_, nullptr, nullptr); }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

TEST(TcpSocket, StartupAcceptsVersionTwoOnly) {
    EXPECT_EQ(sockets::startup(2, 2), 0);
    EXPECT_NE(sockets::startup(1, 1), 0);
    EXPECT_NE(sockets::startup(3, 0), 0);
}

TEST(TcpSocket, ExchangesBytesAndSeesOrderlyClose) {
    Listener listener;
    const sockets::Handle client = sockets::openTcp();
    ASSERT_NE(client, sockets::kInvalidHandle);
    ASSERT_TRUE(sockets::setReceiveTimeout(client, 2000));
    ASSERT_TRUE(sockets::setSendTimeout(client, 2000));
    ASSERT_TRUE(sockets::connectTo(client, "127.0.0.1", listener.port()));
    const int server = listener.acceptOne();
    ASSERT_GE(server, 0);

    EXPECT_EQ(sockets::sendSome(client, "ping", 4), 4);
    char received[8] = {};
    ASSERT_EQ(read(server, received, sizeof received), 4);
    EXPECT_EQ(std::string(received, 4), "ping");

    ASSERT_EQ(write(server, "pong", 4), 4);
    close(server);
    char answer[8] = {};
    EXPECT_EQ(sockets::receiveSome(client, answer, sizeof answer), 4);
    EXPECT_EQ(std::string(answer, 4), "pong");
    EXPECT_EQ(sockets::receiveSome(client, answer, sizeof answer), 0);

    EXPECT_TRUE(sockets::shutdownSend(client));
    EXPECT_TRUE(sockets::closeHandle(client));
}

TEST(TcpSocket, ReceiveTimeOutEndsAStalledReceive) {
    Listener listener;
    const sockets::Handle client = sockets::openTcp();
    ASSERT_TRUE(sockets::setReceiveTimeout(client, 200));
    ASSERT_TRUE(sockets::connectTo(client, "127.0.0.1", listener.port()));
    const int server = listener.acceptOne();

    // Without the time-out the receive would wait for ever (until the test's
    // TIMEOUT); with it, it fails with the time-out's error.
    char buffer[4];
    EXPECT_EQ(sockets::receiveSome(client, buffer, sizeof buffer), -1);
    const int error = sockets::lastError();
    EXPECT_TRUE(error == EAGAIN || error == EWOULDBLOCK) << error;
    close(server);
    sockets::closeHandle(client);
}

TEST(TcpSocket, ZeroTimeOutMeansNone) {
    const sockets::Handle client = sockets::openTcp();
    ASSERT_TRUE(sockets::setReceiveTimeout(client, 0));
    ASSERT_TRUE(sockets::setSendTimeout(client, 0));
    timeval value{1, 1};
    socklen_t size = sizeof value;
    ASSERT_EQ(getsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &value, &size), 0);
    EXPECT_EQ(value.tv_sec, 0);
    EXPECT_EQ(value.tv_usec, 0);
    sockets::closeHandle(client);
}

TEST(TcpSocket, ConnectFailuresCarryTheErrorCode) {
    struct Case {
        const char* address;
        bool closedPort;
        int error;
    };
    const Case cases[] = {
        {"not-an-address", false, EINVAL},
        {"127.0.0.1", true, ECONNREFUSED},
    };
    const RefusingPort refusing;
    for (const Case& c : cases) {
        const std::uint16_t port = c.closedPort ? refusing.port() : 9;
        const sockets::Handle client = sockets::openTcp();
        EXPECT_FALSE(sockets::connectTo(client, c.address, port)) << c.address;
        EXPECT_EQ(sockets::lastError(), c.error) << c.address;
        sockets::closeHandle(client);
    }
}

TEST(TcpSocket, SendOnAResetConnectionFailsWithoutSignal) {
    Listener listener;
    const sockets::Handle client = sockets::openTcp();
    ASSERT_TRUE(sockets::connectTo(client, "127.0.0.1", listener.port()));
    const int server = listener.acceptOne();
    linger abort{1, 0};
    setsockopt(server, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(server);
    pollfd reset{client, POLLIN, 0};
    ASSERT_EQ(poll(&reset, 1, -1), 1);  // the reset has arrived
    long result = 0;
    for (int i = 0; i < 4 && result >= 0; ++i) {
        result = sockets::sendSome(client, "data", 4);
    }
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(sockets::lastError() == EPIPE || sockets::lastError() == ECONNRESET);
    sockets::closeHandle(client);
}

}  // namespace
