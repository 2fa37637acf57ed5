#include "SqlPeer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "files/write_all.h"

namespace daotest {

SqlPeer::SqlPeer(const std::string& database) {
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) {
        return;
    }
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return;
    }
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // Ends with the test, should the test itself be ended.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) {
            ::_exit(127);
        }
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        const char* program = DAOENGINE_SQL_PEER;
        ::execl(program, program, database.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    toPeer_ = input[1];
    fromPeer_ = output[0];
}

SqlPeer::~SqlPeer() {
    quit();
}

std::string SqlPeer::run(const std::string& sql) {
    if (toPeer_ < 0) {
        return "error: the helper is not running";
    }
    const std::string line = sql + "\n";
    if (!files::writeAll(toPeer_, line.data(), line.size())) {
        return "error: the helper does not read";
    }
    std::string reply;
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(fromPeer_, &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return "error: the helper ended";
        }
        if (c == '\n') {
            return reply;
        }
        reply += c;
    }
}

void SqlPeer::quit() {
    if (toPeer_ >= 0) {
        ::close(toPeer_);
        toPeer_ = -1;
    }
    if (pid_ > 0) {
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (fromPeer_ >= 0) {
        ::close(fromPeer_);
        fromPeer_ = -1;
    }
}

}  // namespace daotest
