// Runs the real mediaprobe program against CUPS's ippeveprinter serving TLS
// with a certificate the test makes, against stand-ins that ask for TLS by
// 426 or send a redirect, over IPv6, and with host names from a hosts file
// the test controls. Every address is on loopback.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "child_process.h"
#include "e2e_support.h"
#include "eve_printer.h"
#include "ipp_e2e_support.h"
#include "ipp_test_messages.h"
#include "loopback_http_server.h"

namespace {

namespace fs = std::filesystem;

// One TLS printer and one TLS profile server for the whole program.
struct Shared {
    fs::path root;
    std::string fingerprint;  // of the certificate both serve
    std::unique_ptr<LoopbackHttpServer> profiles;
    std::unique_ptr<EvePrinter> printer;
};
Shared* shared = nullptr;

std::string makeTemporaryFolder(const std::string& name) {
    std::string pattern =
        (fs::temp_directory_path() / (name + std::to_string(getpid()) + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) == nullptr ? std::string() : pattern;
}

bool hasIpv6Loopback() {
    const int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 where{};
    where.sin6_family = AF_INET6;
    where.sin6_addr = in6addr_loopback;
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return bound;
}

class MediaprobeTls : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        shared = new Shared;
        shared->root = makeTemporaryFolder("mediaprobe-tls-");
        ASSERT_FALSE(shared->root.empty());
        const std::string keys = (shared->root / "keys").string();
        shared->fingerprint = makeCertificate(keys);
        ASSERT_FALSE(shared->fingerprint.empty());
        shared->profiles = std::make_unique<LoopbackHttpServer>(
            "127.0.0.1", profileFiles(), LoopbackHttpServer::Tls::Always,
            LoopbackHttpServer::Certificate{keys + "/localhost.crt", keys + "/localhost.key"});
        ASSERT_TRUE(shared->profiles->listening());
        const fs::path attributes = shared->root / "printer.conf";
        writeFile(attributes, printerAttributes("https://localhost:" +
                                                std::to_string(shared->profiles->port())));
        shared->printer =
            std::make_unique<EvePrinter>(attributes.string(), shared->root.string(), keys);
        ASSERT_TRUE(shared->printer->running()) << shared->printer->log();
    }
    static void TearDownTestSuite() {
        if (shared != nullptr) {
            shared->printer.reset();
            shared->profiles.reset();
            std::error_code ignored;
            fs::remove_all(shared->root, ignored);
        }
        delete shared;
        shared = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(shared != nullptr && shared->printer && shared->printer->running());
        root_ = makeTemporaryFolder("mediaprobe-tls-test-");
        ASSERT_FALSE(root_.empty());
        work_ = root_ / "work";
        fs::create_directories(work_ / "bin");
        fs::copy_file(MEDIAPROBE_BINARY, program());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path program() const { return work_ / "bin" / "mediaprobe"; }
    std::string programLog() const { return readWholeFile(work_ / "bin" / "logfile.txt"); }
    std::string out(const std::string& name = "out.bin") const { return (work_ / name).string(); }
    fs::path pinFile() const { return root_ / "config" / "inkharbor" / "printer-certificates"; }
    std::string port() const { return std::to_string(shared->printer->port()); }

    // Pins live under the test's own XDG_CONFIG_HOME.
    ProcessResult run(std::vector<std::string> args, const std::string& ip) {
        args.insert(args.end(), {"-ip", ip, "-p", "LF 2500"});
        return runProcess(program().string(), args, work_.string(),
                          {"XDG_CONFIG_HOME=" + (root_ / "config").string()});
    }

    fs::path root_, work_;
};

TEST_F(MediaprobeTls, EveryActionOverIppsWritesWhatPlainIppWritesAndPinsOnFirstUse) {
    const std::string ipps = "ipps://localhost:" + port() + "/ipp/print";
    const std::string ipp = "ipp://localhost:" + port() + "/ipp/print";
    for (const char* flag : {"-getstatus", "-getdatversion", "-getmediainfo", "-getmediainfocount"}) {
        SCOPED_TRACE(flag);
        ASSERT_EQ(run({flag, "-o", out("tls.xml")}, ipps).exitCode, 0) << programLog();
        ASSERT_EQ(run({flag, "-o", out("plain.xml")}, ipp).exitCode, 0) << programLog();
        EXPECT_EQ(linesOfOurs(readWholeFile(out("tls.xml"))),
                  linesOfOurs(readWholeFile(out("plain.xml"))));
        EXPECT_NE(readWholeFile(out("tls.xml")).find("<printer-attributes>"), std::string::npos);
    }
    for (const char* flag : {"-prepare", "-wake"}) {
        EXPECT_EQ(run({flag}, ipps).exitCode, 0) << flag << programLog();
    }
    // The profile comes over https from the printer's own host.
    const ProcessResult profile = run({"-getprofile", "-o", out("p.icc"), "-k", "M002", "-a", "P2"}, ipps);
    EXPECT_EQ(profile.exitCode, 0) << programLog();
    EXPECT_EQ(readWholeFile(out("p.icc")), readWholeFile(kCmykProfile));
    // Both endpoints pinned with the certificate openssl made.
    const std::string pins = readWholeFile(pinFile());
    for (const std::string& endpoint : {port(), std::to_string(shared->profiles->port())}) {
        EXPECT_NE(pins.find("\nlocalhost:" + endpoint + " " + shared->fingerprint + "\n"),
                  std::string::npos)
            << pins;
    }
    EXPECT_EQ(fs::status(pinFile()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(MediaprobeTls, ChangedCertificateIsRefusedUntilTrustedOnPurpose) {
    const std::string first = makeCertificate((root_ / "first").string());
    const std::string second = makeCertificate((root_ / "second").string());
    ASSERT_FALSE(first.empty() || second.empty());
    const fs::path attributes = root_ / "printer.conf";
    writeFile(attributes, printerAttributes("https://localhost:1"));
    auto printer = std::make_unique<EvePrinter>(attributes.string(), root_.string(),
                                                (root_ / "first").string());
    ASSERT_TRUE(printer->running()) << printer->log();
    const std::uint16_t where = printer->port();
    const std::string ip = "ipps://localhost:" + std::to_string(where);
    ASSERT_EQ(run({"-wake"}, ip).exitCode, 0) << programLog();

    // The same printer with a new certificate: refused, with both fingerprints.
    printer.reset();
    printer = std::make_unique<EvePrinter>(attributes.string(), root_.string(),
                                           (root_ / "second").string(), where);
    ASSERT_TRUE(printer->running()) << printer->log();
    const ProcessResult refused = run({"-getstatus", "-o", out()}, ip);
    EXPECT_EQ(refused.exitCode, 1);
    const std::string reason = "the certificate of the printer at localhost:" +
                               std::to_string(where) + " has changed: trusted SHA256 " + first +
                               ", now SHA256 " + second +
                               "; it is refused until the new one is trusted on purpose";
    EXPECT_EQ(programLog(), logHead(3, ip, "", out()) + kConnected +
                                "getPrinterStatus failed \nReason: " + reason + " \n");
    EXPECT_NE(refused.err.find("mediaprobe: " + reason + "\n"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("mediaprobe --trust-certificate"), std::string::npos);
    EXPECT_FALSE(fs::exists(out()));

    // Accepted on purpose, by the fingerprint the user was shown.
    const ProcessResult trusted =
        runProcess(program().string(), {"--trust-certificate", ip, second}, work_.string(),
                   {"XDG_CONFIG_HOME=" + (root_ / "config").string()});
    EXPECT_EQ(trusted.exitCode, 0) << trusted.err;
    EXPECT_EQ(run({"-getstatus", "-o", out()}, ip).exitCode, 0) << programLog();
    EXPECT_TRUE(fs::exists(out()));
    // A fingerprint that is none is refused and changes nothing.
    const ProcessResult typo =
        runProcess(program().string(), {"--trust-certificate", ip, "AB:CD"}, work_.string(),
                   {"XDG_CONFIG_HOME=" + (root_ / "config").string()});
    EXPECT_EQ(typo.exitCode, 1);
    EXPECT_NE(readWholeFile(pinFile()).find(second), std::string::npos);
}

TEST_F(MediaprobeTls, PlainIppSwitchesToTlsWhenAskedAndFollowsOneRedirectOnItsOwnHost) {
    const std::string keys = (root_ / "keys").string();
    const std::string fingerprint = makeCertificate(keys);
    ASSERT_FALSE(fingerprint.empty());
    // 426 to plain requests; over TLS, a printer that answers.
    LoopbackHttpServer upgrading(
        "127.0.0.1",
        [](const LoopbackHttpServer::Request& request, LoopbackHttpServer::Reply& reply) {
            const unilib::IppMessage message = ipptest::decode(request.body);
            if (!request.tls) {
                reply.send("HTTP/1.1 426 Upgrade Required\r\nUpgrade: TLS/1.2,TLS/1.1,TLS/1.0\r\n"
                           "Content-Length: 0\r\n\r\n");
                return;
            }
            reply.send(ipptest::httpAnswer(
                200, ipptest::answer(IPP_STATUS_OK, message ? ippGetRequestId(message.get()) : 0,
                                     [](ipp_t* m) {
                                         ippAddInteger(m, IPP_TAG_PRINTER, IPP_TAG_ENUM,
                                                       "printer-state", IPP_PSTATE_IDLE);
                                     })));
        },
        LoopbackHttpServer::Tls::OnUpgrade, {keys + "/localhost.crt", keys + "/localhost.key"});
    ASSERT_TRUE(upgrading.listening());
    const std::string ip = "ipp://localhost:" + std::to_string(upgrading.port()) + "/ipp/print";
    EXPECT_EQ(run({"-wake"}, ip).exitCode, 0) << programLog();
    const auto requests = upgrading.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[0].tls);
    EXPECT_EQ(requests[1].head.substr(0, requests[1].head.find("\r\n")), "OPTIONS * HTTP/1.1");
    EXPECT_NE(requests[1].head.find("\r\nUpgrade: TLS/1.2,TLS/1.1,TLS/1.0"), std::string::npos);
    EXPECT_TRUE(requests[2].tls);
    EXPECT_NE(readWholeFile(pinFile()).find("localhost:" + std::to_string(upgrading.port()) + " " +
                                            fingerprint),
              std::string::npos);

    // A redirect to the TLS printer on the same host is followed, once for the run.
    LoopbackHttpServer moved(
        "127.0.0.1", [](const LoopbackHttpServer::Request&, LoopbackHttpServer::Reply& reply) {
            reply.send("HTTP/1.1 301 Moved Permanently\r\nLocation: ipps://localhost:" + 
                       std::to_string(shared->printer->port()) +
                       "/ipp/print\r\nContent-Length: 0\r\n\r\n");
        });
    const std::string movedIp = "ipp://localhost:" + std::to_string(moved.port()) + "/ipp/print";
    EXPECT_EQ(run({"-getstatus", "-o", out()}, movedIp).exitCode, 0) << programLog();
    EXPECT_EQ(moved.requests().size(), 1u);
    EXPECT_NE(readWholeFile(out()).find("<printer-state type=\"enum\""), std::string::npos);
}

TEST_F(MediaprobeTls, Ipv6LiteralsAndHostHeaders) {
    if (!hasIpv6Loopback()) {
        GTEST_SKIP() << "this machine has no IPv6 loopback (::1)";
    }
    ASSERT_EQ(run({"-getmediainfo", "-o", out("v6.xml")}, "ipp://[::1]:" + port()).exitCode, 0)
        << programLog();
    ASSERT_EQ(run({"-getmediainfo", "-o", out("v4.xml")}, "ipp://127.0.0.1:" + port()).exitCode, 0);
    EXPECT_EQ(linesOfOurs(readWholeFile(out("v6.xml"))), linesOfOurs(readWholeFile(out("v4.xml"))));
    EXPECT_EQ(run({"-wake"}, "ipps://[::1]:" + port()).exitCode, 0) << programLog();

    // Host as libcups writes it: "localhost" for any loopback address, the
    // name in lower case otherwise.
    LoopbackHttpServer v6("::1", [](const LoopbackHttpServer::Request& request,
                                    LoopbackHttpServer::Reply& reply) {
        const unilib::IppMessage message = ipptest::decode(request.body);
        reply.send(ipptest::httpAnswer(
            200, ipptest::answer(IPP_STATUS_OK, message ? ippGetRequestId(message.get()) : 0)));
    });
    ASSERT_TRUE(v6.listening());
    EXPECT_EQ(run({"-wake"}, "ipp://[::1]:" + std::to_string(v6.port())).exitCode, 0);
    ASSERT_EQ(v6.requests().size(), 1u);
    EXPECT_NE(v6.requests()[0].head.find("\r\nHost: localhost:" + std::to_string(v6.port()) + "\r\n"),
              std::string::npos)
        << v6.requests()[0].head;
}

// Names resolve only from a hosts file of the test's own: the program runs
// in a mount namespace where /etc/hosts is that file and /etc/nsswitch.conf
// asks files only, so no name ever reaches the system's resolver.
TEST_F(MediaprobeTls, NamesTryEachAddressInOrderAndUnknownNamesSaySo) {
    writeFile(root_ / "hosts", "::1 printer6.test\n127.0.0.1 printer6.test\n127.0.0.1 localhost\n");
    writeFile(root_ / "nsswitch.conf", "hosts: files\n");
    const auto runNamed = [this](const std::string& ip) {
        return runProcess(
            "/usr/bin/unshare",
            {"--mount", "/bin/sh", "-c",
             "mount --bind \"$0\" /etc/hosts && mount --bind \"$1\" /etc/nsswitch.conf && "
             "shift && exec \"$@\"",
             (root_ / "hosts").string(), (root_ / "nsswitch.conf").string(), program().string(),
             "-wake", "-ip", ip, "-p", "LF 2500"},
            work_.string(), {});
    };
    const ProcessResult probe = runProcess(
        "/usr/bin/unshare",
        {"--mount", "/bin/sh", "-c", "mount --bind \"$0\" /etc/hosts", (root_ / "hosts").string()},
        work_.string(), {});
    if (probe.exitCode != 0) {
        GTEST_SKIP() << "no mount namespace here to give the program a hosts file: " << probe.err;
    }
    // A stand-in on 127.0.0.1 only: ::1 (first) refuses, 127.0.0.1 answers.
    LoopbackHttpServer v4("127.0.0.1", [](const LoopbackHttpServer::Request& request,
                                          LoopbackHttpServer::Reply& reply) {
        const unilib::IppMessage message = ipptest::decode(request.body);
        reply.send(ipptest::httpAnswer(
            200, ipptest::answer(IPP_STATUS_OK, message ? ippGetRequestId(message.get()) : 0)));
    });
    const std::string v4port = std::to_string(v4.port());
    const ProcessResult named = runNamed("ipp://PRINTER6.test:" + v4port);
    EXPECT_EQ(named.exitCode, 0) << named.err;
    ASSERT_EQ(v4.requests().size(), 1u);
    EXPECT_NE(v4.requests()[0].head.find("\r\nHost: localhost:" + v4port + "\r\n"),
              std::string::npos);

    const ProcessResult unknown = runNamed("ipp://missing.test:" + v4port);
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err, "mediaprobe: the name missing.test could not be resolved (Name or "
                           "service not known)\n");
    EXPECT_EQ(programLog(), logHead(9, "ipp://missing.test:" + v4port, "", "") +
                                "WinSock OK\nUniLib Version: 1.0.0 \nError Creating Context \n"
                                "Reason: the name missing.test could not be resolved (Name or "
                                "service not known) \n");

    // Nothing listens on the port at all: every address's refusal is named.
    const std::uint16_t closed = freeLoopbackPort();
    const ProcessResult refused = runNamed("ipp://printer6.test:" + std::to_string(closed));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("mediaprobe: cannot connect to printer6.test:" +
                               std::to_string(closed) +
                               " (::1: Connection refused; 127.0.0.1: Connection refused)\n"),
              std::string::npos)
        << refused.err;
}

}  // namespace
