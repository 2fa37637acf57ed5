// Disconnects through the callback whenever a connection was made.
#pragma once

#include "unilib/unilib.h"

namespace unilib {

// Disconnects through the callback whenever a socket was made, whatever happened.
class SocketGuard {
  public:
    explicit SocketGuard(UnilibDisconnectCallback disconnect) : disconnect_(disconnect) {}
    ~SocketGuard() { close(); }
    SocketGuard(const SocketGuard&) = delete;
    SocketGuard& operator=(const SocketGuard&) = delete;

    UnilibSocket* address() { return &socket_; }
    UnilibSocket socket() const { return socket_; }
    // Disconnects now, e.g. before trying the next address.
    void close() {
        if (socket_ != UNILIB_NO_SOCKET) {
            disconnect_(&socket_);
            socket_ = UNILIB_NO_SOCKET;
        }
    }

  private:
    UnilibDisconnectCallback disconnect_;
    UnilibSocket socket_ = UNILIB_NO_SOCKET;
};

}  // namespace unilib
