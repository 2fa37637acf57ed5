// POSIX sockets offered as the Windows socket calls the printer connection was written for.
#pragma once

// What the Windows socket API gave the printer connection: start-up, TCP
// stream sockets (IPv4 and IPv6) with send and receive time-outs, connect, send, receive, shutdown, close and the last error code.
// Every call is one system call; the caller decides what to retry.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace sockets {

using Handle = int;
inline constexpr Handle kInvalidHandle = -1;

// Accepts a requested API version. There is nothing to load on POSIX; the check
// keeps callers honest about the version they were written for (2.x).
// Returns 0 on success, otherwise an error code.
int startup(int majorVersion, int minorVersion);

enum class Family { Ipv4, Ipv6 };

// The family of a numeric address text: dotted IPv4 ("127.0.0.1", no leading
// zeros) or IPv6 ("::1", without brackets). Nothing for any other text.
std::optional<Family> familyOf(const char* address);

// A new TCP stream socket of the family, or kInvalidHandle (see lastError()).
Handle openTcp(Family family = Family::Ipv4);

// Zero milliseconds means "no time-out", as on the original platform.
bool setReceiveTimeout(Handle handle, std::uint32_t milliseconds);
bool setSendTimeout(Handle handle, std::uint32_t milliseconds);

// address is a numeric address of the socket's family (see familyOf); the
// port is in host byte order. Any other text fails with EINVAL.
bool connectTo(Handle handle, const char* address, std::uint16_t port);

// Bytes transferred, 0 when the peer closed (receive only), or -1 on error.
// Sending never raises SIGPIPE.
long sendSome(Handle handle, const void* data, std::size_t length);
long receiveSome(Handle handle, void* buffer, std::size_t size);

bool shutdownSend(Handle handle);
bool closeHandle(Handle handle);

// The error code of the last failing call of this thread (errno).
int lastError();

}  // namespace sockets
