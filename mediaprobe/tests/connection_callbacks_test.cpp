#include "connection_callbacks.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "refusing_port.h"

namespace {

using namespace mediaprobe;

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
    int32_t port() const { return port_; }
    int acceptOne() { return accept(fd_, nullptr, nullptr); }

  private:
    int fd_ = -1;
    int32_t port_ = 0;
};

bool isOpen(UnilibSocket socket) {
    return fcntl(static_cast<int>(socket), F_GETFD) != -1;
}

long timeoutMs(UnilibSocket socket, int option) {
    timeval value{};
    socklen_t size = sizeof value;
    getsockopt(static_cast<int>(socket), SOL_SOCKET, option, &value, &size);
    return value.tv_sec * 1000 + value.tv_usec / 1000;
}

// A connection whose printer side has been reset; returns once the reset has
// arrived.
UnilibSocket connectionResetByPeer(Listener& listener) {
    UnilibSocket socket = UNILIB_NO_SOCKET;
    EXPECT_EQ(fnCbIO_Connect(&socket, "127.0.0.1", listener.port(), nullptr, 1, 1), 1);
    const int server = listener.acceptOne();
    linger abort{1, 0};
    setsockopt(server, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(server);
    pollfd reset{static_cast<int>(socket), POLLIN, 0};
    EXPECT_EQ(poll(&reset, 1, -1), 1);
    return socket;
}

void disconnectQuietly(UnilibSocket& socket) {
    testing::internal::CaptureStdout();
    fnCbIO_Disconnect(&socket);
    fflush(stdout);
    testing::internal::GetCapturedStdout();
}

TEST(ConnectionCallbacks, ConnectSetsTimeOutsAndExchangesBytes) {
    Listener listener;
    for (int32_t seconds : {0, 3}) {
        UnilibSocket socket = UNILIB_NO_SOCKET;
        ASSERT_EQ(
            fnCbIO_Connect(&socket, "127.0.0.1", listener.port(), nullptr, seconds, seconds + 1),
            1);
        EXPECT_EQ(timeoutMs(socket, SO_SNDTIMEO), seconds * 1000L);
        EXPECT_EQ(timeoutMs(socket, SO_RCVTIMEO), (seconds + 1) * 1000L);
        const int server = listener.acceptOne();

        EXPECT_EQ(fnCbIO_Send(socket, "request", nullptr, 7), 1);
        char got[16] = {};
        EXPECT_EQ(read(server, got, sizeof got), 7);
        ASSERT_EQ(write(server, "answer", 6), 6);
        close(server);

        char buffer[16];
        int32_t received = -1;
        EXPECT_EQ(fnCbIO_Recv(socket, buffer, sizeof buffer, &received), 1);
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(received)), "answer");
        // The printer has closed: success with nothing received.
        EXPECT_EQ(fnCbIO_Recv(socket, buffer, sizeof buffer, &received), 1);
        EXPECT_EQ(received, 0);

        EXPECT_EQ(fnCbIO_Disconnect(&socket), 1);
        EXPECT_EQ(socket, UNILIB_NO_SOCKET);
    }
}

TEST(ConnectionCallbacks, ConnectFailureReportsTheErrorCode) {
    const RefusingPort refusing;
    UnilibSocket socket = UNILIB_NO_SOCKET;
    testing::internal::CaptureStdout();
    const int32_t result = fnCbIO_Connect(&socket, "127.0.0.1", refusing.port(), nullptr, 1, 1);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "connect failed with error: " + std::to_string(ECONNREFUSED) + "\n");
    EXPECT_EQ(result, ECONNREFUSED);
    ASSERT_NE(socket, UNILIB_NO_SOCKET);
    disconnectQuietly(socket);
}

TEST(ConnectionCallbacks, DisconnectClosesEvenWhenShutdownFails) {
    Listener listener;
    UnilibSocket socket = connectionResetByPeer(listener);
    char buffer[8];
    int32_t received = 0;
    testing::internal::CaptureStdout();
    fnCbIO_Recv(socket, buffer, sizeof buffer, &received);  // takes the reset
    const UnilibSocket before = socket;
    const int32_t result = fnCbIO_Disconnect(&socket);
    fflush(stdout);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, ENOTCONN);
    EXPECT_NE(printed.find("shutdown failed with error: " + std::to_string(ENOTCONN) + "\n"),
              std::string::npos)
        << printed;
    EXPECT_FALSE(isOpen(before));
    EXPECT_EQ(socket, UNILIB_NO_SOCKET);
}

TEST(ConnectionCallbacks, FailedReceiveShowsNothingOfTheBufferBeyondWhatArrived) {
    Listener listener;
    UnilibSocket socket = connectionResetByPeer(listener);

    // No terminating NUL anywhere: printing it as a C string would run off the end.
    char buffer[8];
    std::memset(buffer, 'Z', sizeof buffer);
    int32_t received = 5;
    testing::internal::CaptureStdout();
    const int32_t result = fnCbIO_Recv(socket, buffer, sizeof buffer, &received);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "recv failed with error: " + std::to_string(ECONNRESET) +
                  "\ndone fnCbIO_Recv() with error\n\nRECV: Buffer:--\\/\n\n maxBufferSize = 8\n"
                  " currPos = -1\n");
    EXPECT_EQ(result, ECONNRESET);
    EXPECT_EQ(received, 0);
    disconnectQuietly(socket);
}

}  // namespace
