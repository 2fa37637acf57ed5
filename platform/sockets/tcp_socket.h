// POSIX sockets offered as the Windows socket calls the printer connection was written for.
#pragma once

// What the Windows socket API gave the printer connection: start-up, IPv4 TCP
// stream sockets with send and receive time-outs, connect, send, receive, shutdown, close and the last error code.
// Every call is one system call; the caller decides what to retry.

#include <cstddef>
#include <cstdint>

namespace sockets {

using Handle = int;
inline constexpr Handle kInvalidHandle = -1;

// Accepts a requested API version. There is nothing to load on POSIX; the check
// keeps callers honest about the version they were written for (2.x).
// Returns 0 on success, otherwise an error code.
int startup(int majorVersion, int minorVersion);

// A new IPv4 TCP stream socket, or kInvalidHandle (see lastError()).
Handle openTcp();

// Zero milliseconds means "no time-out", as on the original platform.
bool setReceiveTimeout(Handle handle, std::uint32_t milliseconds);
bool setSendTimeout(Handle handle, std::uint32_t milliseconds);

// dottedIpv4 must be a dotted IPv4 address; the port is in host byte order.
bool connectTo(Handle handle, const char* dottedIpv4, std::uint16_t port);

// Bytes transferred, 0 when the peer closed (receive only), or -1 on error.
// Sending never raises SIGPIPE.
long sendSome(Handle handle, const void* data, std::size_t length);
long receiveSome(Handle handle, void* buffer, std::size_t size);

bool shutdownSend(Handle handle);
bool closeHandle(Handle handle);

// The error code of the last failing call of this thread (errno).
int lastError();

}  // namespace sockets
