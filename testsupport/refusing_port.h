// A loopback port that refuses connections, for the connection tests.
#pragma once

#include <cstdint>

// A loopback port (127.0.0.1) on which connections are refused for as long as
// this object lives: it holds a socket bound to the port that never listens.
// No other socket can bind the port meanwhile and the system hands it out for
// no outgoing connection, so, unlike a port that was merely closed again, it
// cannot be taken by another test running at the same time.
class RefusingPort {
  public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    std::uint16_t port() const { return port_; }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};
