#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

// CUPS's ippeveprinter, an IPP Everywhere printer, started by a test on
// loopback only ("-n localhost", a free port, no DNS-SD subtypes) with the
// printer attributes of `attributesFile`. It runs until the object goes away,
// and ends with the test process if that dies first. It needs a D-Bus system
// bus and avahi-daemon (scripts/ipp-services.sh starts them).
class EvePrinter {
  public:
    // folder: the test's own folder (spool and log go there). With
    // keysFolder (holding localhost.crt and localhost.key) it serves TLS too
    // (ipps:// on the same port); with a port it listens there (a printer
    // started again where it was) instead of on a free one.
    EvePrinter(const std::string& attributesFile, const std::string& folder,
               const std::string& keysFolder = "", std::uint16_t port = 0);
    ~EvePrinter();
    EvePrinter(const EvePrinter&) = delete;
    EvePrinter& operator=(const EvePrinter&) = delete;

    // True once it accepts connections; false when it ended instead.
    bool running() const { return port_ != 0; }
    std::uint16_t port() const { return port_; }
    // "ipp://localhost:PORT/ipp/print"
    std::string uri() const;
    // What it printed (its log), for a failing test's message.
    std::string log() const;

  private:
    bool start(std::uint16_t port);
    void stop();

    std::string attributesFile_;
    std::string folder_;
    std::string keysFolder_;
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

// A port on 127.0.0.1 that was free a moment ago.
std::uint16_t freeLoopbackPort();

// The body of a plain HTTP GET to 127.0.0.1:port (its own web pages change
// supplies and media), or empty when it failed.
std::string localHttpGet(std::uint16_t port, const std::string& path);
