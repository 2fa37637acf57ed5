// The four connection callbacks the printer library drives its TCP connection through.
#include "connection_callbacks.h"

#include <cerrno>
#include <cstdio>

#include "sockets/tcp_socket.h"

namespace mediaprobe {

namespace {

// An error code must never read as success: errno 1 (EPERM) would, so it is
// returned negated.
int32_t failureValue(int error) {
    return error == 1 ? -1 : static_cast<int32_t>(error);
}

int32_t reportFailure(const char* step) {
    const int error = sockets::lastError();
    std::printf("%s failed with error: %ld\n", step, static_cast<long>(error));
    return failureValue(error);
}

sockets::Handle handleOf(UnilibSocket socket) {
    return static_cast<sockets::Handle>(socket);
}

}  // namespace

int32_t fnCbIO_Connect(UnilibSocket* socket, const char* ip, int32_t port, void* /*unused*/,
                       int32_t sendTimeoutSeconds, int32_t receiveTimeoutSeconds) {
    // The socket's family follows the address; a text that is no address gets
    // an IPv4 socket and fails at connect, as it always did.
    const sockets::Handle handle =
        sockets::openTcp(sockets::familyOf(ip).value_or(sockets::Family::Ipv4));
    *socket = handle == sockets::kInvalidHandle ? UNILIB_NO_SOCKET : handle;
    if (handle == sockets::kInvalidHandle) {
        reportFailure("SOCKET");
        return 0;
    }
    if (!sockets::setReceiveTimeout(handle,
                                    static_cast<std::uint32_t>(receiveTimeoutSeconds) * 1000u) ||
        !sockets::setSendTimeout(handle, static_cast<std::uint32_t>(sendTimeoutSeconds) * 1000u)) {
        return reportFailure("setsockopt");
    }
    if (port < 0 || port > 65535) {
        errno = EINVAL;
        return reportFailure("connect");
    }
    if (!sockets::connectTo(handle, ip, static_cast<std::uint16_t>(port))) {
        return reportFailure("connect");
    }
    return 1;
}

int32_t fnCbIO_Disconnect(UnilibSocket* socket) {
    const sockets::Handle handle = handleOf(*socket);
    int32_t result = 1;
    if (!sockets::shutdownSend(handle)) {
        result = reportFailure("shutdown");
    }
    // The socket is closed even when the shutdown failed (a printer that reset
    // the connection), so that no descriptor is left behind.
    if (!sockets::closeHandle(handle)) {
        const int32_t closeResult = reportFailure("closesocket!");
        if (result == 1) {
            result = closeResult;
        }
    }
    *socket = UNILIB_NO_SOCKET;
    return result;
}

int32_t fnCbIO_Send(UnilibSocket socket, const char* data, void* /*unused*/, int32_t length) {
    if (length < 0 ||
        sockets::sendSome(handleOf(socket), data, static_cast<std::size_t>(length)) < 0) {
        if (length < 0) {
            errno = EINVAL;
        }
        return reportFailure("send!");
    }
    return 1;
}

int32_t fnCbIO_Recv(UnilibSocket socket, char* buffer, int32_t bufferSize, int32_t* received) {
    const long count = bufferSize < 0 ? -1
                                      : sockets::receiveSome(handleOf(socket), buffer,
                                                             static_cast<std::size_t>(bufferSize));
    if (count >= 0) {
        *received = static_cast<int32_t>(count);
        return 1;
    }
    if (bufferSize < 0) {
        errno = EINVAL;
    }
    const int32_t result = reportFailure("recv");
    *received = 0;
    std::printf("done fnCbIO_Recv() with error\n");
    // Only what this receive delivered is shown as text. After an error that is
    // nothing: the buffer holds no terminating NUL and was not filled by this call.
    const int delivered = 0;
    std::printf("\nRECV: Buffer:--\\/\n%.*s\n maxBufferSize = %d\n currPos = %d\n", delivered,
                buffer, bufferSize, static_cast<int>(count));
    return result;
}

}  // namespace mediaprobe
