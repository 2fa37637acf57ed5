#include "eve_printer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "unilib/http_answer_reader.h"
#include "whole_file.h"

namespace {

constexpr const char* kProgram = "/usr/sbin/ippeveprinter";
constexpr int kStartAttempts = 5;

int connectLoopback(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0) {
        return fd;
    }
    if (fd >= 0) {
        close(fd);
    }
    return -1;
}

}  // namespace

std::uint16_t freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof where;
    std::uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&where), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size) == 0) {
        port = ntohs(where.sin_port);
    }
    close(fd);
    return port;
}

std::string localHttpGet(std::uint16_t port, const std::string& path) {
    const int fd = connectLoopback(port);
    if (fd < 0) {
        return {};
    }
    const std::string request =
        "GET " + path + " HTTP/1.1\r\nHost: localhost:" + std::to_string(port) +
        "\r\nConnection: close\r\n\r\n";
    // It keeps the connection open after answering, so the answer's own
    // framing says when it is complete.
    unilib::HttpAnswerReader reader;
    auto state = unilib::HttpAnswerReader::State::Reading;
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
        char piece[4096];
        while (state == unilib::HttpAnswerReader::State::Reading) {
            const ssize_t count = recv(fd, piece, sizeof piece, 0);
            state = count > 0 ? reader.feed(piece, static_cast<std::size_t>(count))
                              : reader.finish();
        }
    }
    close(fd);
    return state == unilib::HttpAnswerReader::State::Complete ? reader.body() : std::string();
}

EvePrinter::EvePrinter(const std::string& attributesFile, const std::string& folder,
                       const std::string& keysFolder, std::uint16_t port)
    : attributesFile_(attributesFile), folder_(folder), keysFolder_(keysFolder) {
    if (port != 0) {
        port_ = start(port) ? port : 0;
        return;
    }
    // The port is free when chosen but may be taken before the printer binds
    // it (on 127.0.0.1 or ::1); then it ends at once and another is tried.
    for (int attempt = 0; attempt < kStartAttempts && port_ == 0; ++attempt) {
        const std::uint16_t chosen = freeLoopbackPort();
        if (chosen != 0 && start(chosen)) {
            port_ = chosen;
        }
    }
}

EvePrinter::~EvePrinter() {
    stop();
}

std::string EvePrinter::uri() const {
    return "ipp://localhost:" + std::to_string(port_) + "/ipp/print";
}

std::string EvePrinter::log() const {
    return readWholeFile(folder_ + "/ippeveprinter.log");
}

bool EvePrinter::start(std::uint16_t port) {
    const std::string portText = std::to_string(port);
    const std::string spool = folder_ + "/spool";
    const std::string logPath = folder_ + "/ippeveprinter.log";
    mkdir(spool.c_str(), 0700);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Ends with the test, whatever ends the test.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(126);
        }
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        if (keysFolder_.empty()) {
            execl(kProgram, kProgram, "-n", "localhost", "-p", portText.c_str(), "-r", "off", "-d",
                  spool.c_str(), "-a", attributesFile_.c_str(), "LF Test Printer",
                  static_cast<char*>(nullptr));
        } else {
            execl(kProgram, kProgram, "-n", "localhost", "-p", portText.c_str(), "-r", "off", "-d",
                  spool.c_str(), "-a", attributesFile_.c_str(), "-K", keysFolder_.c_str(),
                  "LF Test Printer", static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    if (pid_ < 0) {
        return false;
    }
    // Waits until it accepts connections or has ended; the test's own time
    // limit (ctest TIMEOUT) bounds a printer that does neither.
    for (;;) {
        const int fd = connectLoopback(port);
        if (fd >= 0) {
            close(fd);
        }
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return false;  // it could not listen there (someone else answered, if anyone)
        }
        if (fd >= 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void EvePrinter::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}
