// POSIX sockets offered as the Windows socket calls the printer connection was written for.
#include "sockets/tcp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace sockets {

namespace {

bool setTimeout(Handle handle, int option, std::uint32_t milliseconds) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(milliseconds / 1000u);
    value.tv_usec = static_cast<suseconds_t>((milliseconds % 1000u) * 1000u);
    return setsockopt(handle, SOL_SOCKET, option, &value, sizeof value) == 0;
}

}  // namespace

int startup(int majorVersion, int minorVersion) {
    if (majorVersion != 2 || minorVersion < 0 || minorVersion > 2) {
        return EINVAL;
    }
    return 0;
}

std::optional<Family> familyOf(const char* address) {
    if (address == nullptr) {
        return std::nullopt;
    }
    in_addr ipv4{};
    in6_addr ipv6{};
    if (inet_pton(AF_INET, address, &ipv4) == 1) {
        return Family::Ipv4;
    }
    if (inet_pton(AF_INET6, address, &ipv6) == 1) {
        return Family::Ipv6;
    }
    return std::nullopt;
}

Handle openTcp(Family family) {
    const int domain = family == Family::Ipv6 ? AF_INET6 : AF_INET;
    const int handle = socket(domain, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return handle < 0 ? kInvalidHandle : handle;
}

bool setReceiveTimeout(Handle handle, std::uint32_t milliseconds) {
    return setTimeout(handle, SO_RCVTIMEO, milliseconds);
}

bool setSendTimeout(Handle handle, std::uint32_t milliseconds) {
    return setTimeout(handle, SO_SNDTIMEO, milliseconds);
}

bool connectTo(Handle handle, const char* address, std::uint16_t port) {
    const auto family = familyOf(address);
    if (!family) {
        errno = EINVAL;
        return false;
    }
    if (*family == Family::Ipv6) {
        sockaddr_in6 where{};
        where.sin6_family = AF_INET6;
        where.sin6_port = htons(port);
        inet_pton(AF_INET6, address, &where.sin6_addr);
        return connect(handle, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
    }
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    inet_pton(AF_INET, address, &where.sin_addr);
    return connect(handle, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
}

long sendSome(Handle handle, const void* data, std::size_t length) {
    return static_cast<long>(send(handle, data, length, MSG_NOSIGNAL));
}

long receiveSome(Handle handle, void* buffer, std::size_t size) {
    return static_cast<long>(recv(handle, buffer, size, 0));
}

bool shutdownSend(Handle handle) {
    return shutdown(handle, SHUT_WR) == 0;
}

bool closeHandle(Handle handle) {
    return close(handle) == 0;
}

int lastError() {
    return errno;
}

}  // namespace sockets
