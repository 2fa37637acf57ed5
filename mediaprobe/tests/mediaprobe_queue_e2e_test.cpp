// Runs the real mediaprobe program through a print server's queue: a private
// CUPS scheduler started by the test on a loopback port of its own, with an
// IPP Everywhere queue made by lpadmin on a test ippeveprinter. Every
// address is on loopback.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "child_process.h"
#include "e2e_support.h"
#include "eve_printer.h"
#include "ipp_e2e_support.h"

namespace {

namespace fs = std::filesystem;

// cupsd in the foreground with every file under `folder`, listening on
// 127.0.0.1:port only; it ends with the object, or with the test process.
class PrivateScheduler {
  public:
    explicit PrivateScheduler(const fs::path& folder) : folder_(folder) {
        for (const char* sub : {"spool", "cache", "state", "tmp", "ssl", "log"}) {
            fs::create_directories(folder / sub);
        }
        port_ = freeLoopbackPort();
        writeFile(folder / "cupsd.conf",
                  "Listen 127.0.0.1:" + std::to_string(port_) +
                      "\nLogLevel warn\nWebInterface No\nBrowsing Off\nBrowseLocalProtocols none\n"
                      "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                      "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                      "  </Limit>\n</Policy>\n");
        const std::string f = folder.string();
        writeFile(folder / "cups-files.conf",
                  "ServerRoot " + f + "\nRequestRoot " + f + "/spool\nCacheDir " + f +
                      "/cache\nStateDir " + f + "/state\nTempDir " + f + "/tmp\nServerKeychain " +
                      f + "/ssl\nErrorLog " + f + "/log/error_log\nAccessLog " + f +
                      "/log/access_log\nPageLog " + f + "/log/page_log\nFileDevice No\n");
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) {
                _exit(126);
            }
            const int log = open((f + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (f + "/cupsd.conf").c_str(), "-s",
                  (f + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Ready once lpstat gets an answer (bounded by the test's TIMEOUT).
        for (int i = 0; i < 250 && pid_ > 0; ++i) {
            if (runProcess("/usr/bin/lpstat", {"-h", server(), "-r"}, f, {}).out.find(
                    "is running") != std::string::npos) {
                ready_ = true;
                break;
            }
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    }
    ~PrivateScheduler() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    PrivateScheduler(const PrivateScheduler&) = delete;
    PrivateScheduler& operator=(const PrivateScheduler&) = delete;

    bool ready() const { return ready_; }
    std::string server() const { return "localhost:" + std::to_string(port_); }
    std::uint16_t port() const { return port_; }
    std::string log() const { return readWholeFile(folder_ / "log" / "error_log"); }

  private:
    fs::path folder_;
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
    bool ready_ = false;
};

struct Shared {
    fs::path root;
    std::unique_ptr<LoopbackHttpServer> profiles;
    std::unique_ptr<EvePrinter> printer;
    std::unique_ptr<PrivateScheduler> scheduler;
};
Shared* shared = nullptr;

class MediaprobeQueue : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        shared = new Shared;
        std::string pattern =
            (fs::temp_directory_path() / ("mediaprobe-queue-" + std::to_string(getpid()) + "-XXXXXX"))
                .string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        shared->root = pattern;
        shared->profiles = std::make_unique<LoopbackHttpServer>("127.0.0.1", profileFiles());
        const fs::path attributes = shared->root / "printer.conf";
        // What CUPS needs before it makes an IPP Everywhere queue for a printer.
        writeFile(attributes,
                  printerAttributes("http://localhost:" + std::to_string(shared->profiles->port())) +
                      "ATTR mimeMediaType document-format-supported application/pdf,image/pwg-raster\n"
                      "ATTR resolution pwg-raster-document-resolution-supported 300dpi\n"
                      "ATTR keyword pwg-raster-document-type-supported srgb_8,sgray_8\n"
                      "ATTR keyword print-color-mode-supported color,monochrome\n"
                      "ATTR keyword sides-supported one-sided\n");
        shared->printer = std::make_unique<EvePrinter>(attributes.string(), shared->root.string());
        ASSERT_TRUE(shared->printer->running()) << shared->printer->log();
        shared->scheduler = std::make_unique<PrivateScheduler>(shared->root / "cups");
        ASSERT_TRUE(shared->scheduler->ready()) << shared->scheduler->log();
        const ProcessResult made = runProcess(
            "/usr/sbin/lpadmin",
            {"-h", shared->scheduler->server(), "-p", "wide", "-E", "-v", shared->printer->uri(),
             "-m", "everywhere"},
            shared->root.string(), {});
        ASSERT_EQ(made.exitCode, 0) << made.err << shared->scheduler->log();
        // The scheduler asks the printer for the queue's description in the
        // background; the queue is whole once its PPD has its final name.
        const fs::path ppd = shared->root / "cups" / "ppd" / "wide.ppd";
        for (int i = 0; i < 500 && !fs::exists(ppd); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(fs::exists(ppd)) << shared->scheduler->log();
    }
    static void TearDownTestSuite() {
        if (shared != nullptr) {
            shared->scheduler.reset();
            shared->printer.reset();
            shared->profiles.reset();
            std::error_code ignored;
            fs::remove_all(shared->root, ignored);
        }
        delete shared;
        shared = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(shared != nullptr && shared->scheduler && shared->scheduler->ready());
        work_ = shared->root / ("work-" + std::string(::testing::UnitTest::GetInstance()
                                                           ->current_test_info()
                                                           ->name()));
        fs::create_directories(work_ / "bin");
        fs::copy_file(MEDIAPROBE_BINARY, work_ / "bin" / "mediaprobe");
        ip_ = "ipp://" + shared->scheduler->server() + "/printers/wide";
    }

    std::string programLog() const { return readWholeFile(work_ / "bin" / "logfile.txt"); }
    std::string out(const std::string& name) const { return (work_ / name).string(); }
    ProcessResult run(std::vector<std::string> args) {
        args.insert(args.end(), {"-ip", ip_, "-p", "LF 2500"});
        return runProcess((work_ / "bin" / "mediaprobe").string(), args, work_.string(), {});
    }

    fs::path work_;
    std::string ip_;
};

TEST_F(MediaprobeQueue, EveryActionThroughTheQueueWithTheRollRangeAndWhatIsMissing) {
    struct Case {
        const char* flag;
        int command;
        std::string logTail;
    };
    const std::string inkMissing =
        "getInkSystemStatus: the printer did not report printer-supply, marker-levels, "
        "printer-supply-description, marker-colors, marker-high-levels, marker-low-levels, "
        "marker-names, marker-types, marker-message \n";
    const Case cases[] = {
        {"-getstatus", 3,
         "getPrinterStatus OK \ngetMediaStatus: the printer did not report media-ready, "
         "media-col-ready, printer-input-tray \ngetMediaStatus OK \n" + inkMissing},
        {"-getdatversion", 4, "getMediaInformationCounter OK \n"},
        {"-getmediainfo", 6, ""},
        {"-getmediainfocount", 7, "getMediaInformationCounter OK \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        const ProcessResult result = run({c.flag, "-o", "out.xml"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(programLog(), logHead(c.command, ip_, "", "out.xml") + kConnected + c.logTail);
        EXPECT_NE(readWholeFile(out("out.xml")).find("<printer-attributes>"), std::string::npos);
    }
    // The queue's media information keeps the printer's roll range.
    ASSERT_EQ(run({"-getmediainfo", "-o", "media.xml"}).exitCode, 0);
    const Lines media = linesOfOurs(readWholeFile(out("media.xml")));
    ASSERT_EQ(media.count("media-size-supported"), 1u) << readWholeFile(out("media.xml"));
    EXPECT_NE(media.at("media-size-supported").find("x-dimension=20320-111760"), std::string::npos)
        << media.at("media-size-supported");
    for (const char* flag : {"-wake", "-prepare"}) {
        EXPECT_EQ(run({flag}).exitCode, 0) << flag << programLog();
    }
}

TEST_F(MediaprobeQueue, PausedQueueIsRefusedByPrepareWithItsReason) {
    ASSERT_EQ(runProcess("/usr/sbin/cupsdisable",
                         {"-h", shared->scheduler->server(), "-r", "Roll change", "wide"},
                         work_.string(), {})
                  .exitCode,
              0);
    const ProcessResult refused = run({"-prepare"});
    runProcess("/usr/sbin/cupsenable", {"-h", shared->scheduler->server(), "wide"}, work_.string(),
               {});
    EXPECT_EQ(refused.exitCode, 1);
    const std::string reason = "the printer is stopped (paused): \"Roll change\"";
    EXPECT_EQ(programLog(), logHead(2, ip_, "", "") + kConnected + "prepareToPrint failed \nReason: " +
                                reason + " \n");
    EXPECT_EQ(refused.err, "mediaprobe: " + reason + "\n");
}

}  // namespace
