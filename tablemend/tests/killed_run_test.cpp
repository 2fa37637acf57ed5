// A repair killed the moment each of its files appears: every file is then
// complete under its name or not there, the database is the original or the
// repaired one, and the next run leaves no temporary file behind.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ProgramRun.h"

using daotest::queryInt;
using daotest::queryText;
using tablemend::testing::ProgramFolder;

namespace {

// Closes the descriptor it holds when it goes out of scope.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Sends SIGKILL to `pid` as soon as `watch` (on the program's folder) tells
// of a file whose name begins with `prefix` (made, linked or renamed there),
// or returns when the process ends first. Waits on the events themselves,
// never on a clock.
void killWhenAppears(pid_t pid, const std::string& prefix, const Descriptor& watch) {
    const Descriptor ended(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    ASSERT_GE(ended.get(), 0);
    alignas(inotify_event) char events[64 * 1024];
    for (;;) {
        pollfd waits[] = {{watch.get(), POLLIN, 0}, {ended.get(), POLLIN, 0}};
        ASSERT_GE(::poll(waits, 2, -1), 0);
        if ((waits[0].revents & POLLIN) != 0) {
            const ssize_t got = ::read(watch.get(), events, sizeof events);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0 && std::string(event->name).rfind(prefix, 0) == 0) {
                    ::kill(pid, SIGKILL);
                    return;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        if ((waits[1].revents & POLLIN) != 0) {
            return;
        }
    }
}

TEST(TablemendKilledRun, EveryFileIsCompleteOrAbsentAndTheNextRunCleansUp) {
    const char* const moments[] = {
        "code.mdb.repair-",       // the repaired copy is begun
        "code.mdb.damaged",       // the damaged original is kept
        "code.mdb.damaged-lost",  // the rows left behind are kept
        "code.mdb-journal",       // the repaired pages are written into the database
    };
    for (const char* moment : moments) {
        SCOPED_TRACE(moment);
        ProgramFolder folder;
        const std::string code = folder.file("code.mdb");
        const long long cutOff = daotest::makeRowsCutOffFromTheirTable(code);
        const std::string original = readWholeFile(code);
        const std::string dir = std::filesystem::path(code).parent_path().string();
        const Descriptor watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
        ASSERT_GE(::inotify_add_watch(watch.get(), dir.c_str(), IN_CREATE | IN_MOVED_TO), 0);

        const ProgramFolder::Run killed =
            folder.run({}, {{"TABLEMEND_TEST_DRIVE", "close"}}, {}, ProgramFolder::Build::Driven,
                       [&](pid_t pid) { killWhenAppears(pid, moment, watch); });
        ASSERT_EQ(killed.exitCode, -1) << "the run ended before it was killed";

        // SQLite rolls back what a killed write left in the database's journal.
        const bool repaired = queryText(code, "PRAGMA integrity_check") == "ok";
        if (repaired) {
            EXPECT_EQ(queryInt(code, "SELECT count(*) FROM t"), 3000 - cutOff);
        } else {
            EXPECT_EQ(readWholeFile(code), original);
        }
        if (std::filesystem::exists(code + ".damaged")) {
            EXPECT_EQ(readWholeFile(code + ".damaged"), original);
        }
        if (std::filesystem::exists(code + ".damaged-lost")) {
            EXPECT_EQ(queryInt(code + ".damaged-lost", "SELECT count(*) FROM lost_and_found"),
                      cutOff);
        }

        const QStringList state = folder.runInteractive();
        EXPECT_TRUE(state.contains("line: code.mdb - OK")) << state.join('\n').toStdString();
        EXPECT_EQ(queryInt(code, "SELECT count(*) FROM t"), 3000 - cutOff);
        for (const std::string& name : folder.names()) {
            EXPECT_EQ(name.find(".repair-"), std::string::npos) << "left behind: " << name;
            EXPECT_EQ(name.find("-journal"), std::string::npos) << "left behind: " << name;
        }
    }
}

}  // namespace
