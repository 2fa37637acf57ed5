// Killing a program under test the moment a file appears in a folder.
#include "appearance_watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

AppearanceWatch::AppearanceWatch(const std::string& folder)
    : inotify_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    if (inotify_ >= 0) {
        watch_ = ::inotify_add_watch(inotify_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    }
}

AppearanceWatch::~AppearanceWatch() {
    if (inotify_ >= 0) {
        ::close(inotify_);
    }
}

namespace {

// The process's descriptor, readable once it has ended; closed on every way out.
struct ProcessHandle {
    explicit ProcessHandle(pid_t pid) : fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
    ~ProcessHandle() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    const int fd;
};

}  // namespace

bool AppearanceWatch::killWhenAppears(pid_t pid, const std::string& name, Match match) const {
    const ProcessHandle process(pid);
    const int ended = process.fd;
    if (ended < 0 || watch_ < 0) {
        return false;
    }
    alignas(inotify_event) char events[64 * 1024];
    bool killed = false;
    while (!killed) {
        pollfd waits[] = {{inotify_, POLLIN, 0}, {ended, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            break;
        }
        if ((waits[0].revents & POLLIN) != 0) {
            const ssize_t got = ::read(inotify_, events, sizeof events);
            for (ssize_t at = 0; at < got && !killed;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                const std::string made = event->len > 0 ? event->name : "";
                if (match == Match::Whole ? made == name
                                          : !made.empty() && made.rfind(name, 0) == 0) {
                    killed = ::kill(pid, SIGKILL) == 0;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        if (!killed && (waits[1].revents & POLLIN) != 0) {
            break;
        }
    }
    return killed;
}
