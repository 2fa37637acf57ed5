// Runs the real mediaprobe program against CUPS's ippeveprinter, an IPP
// Everywhere printer we did not write, and against a loopback server that
// answers IPP badly on purpose. What mediaprobe writes is checked against what
// CUPS's ipptool reports for the same printer. Every address is on loopback.

#include <gtest/gtest.h>
#include <lcms2.h>
#include <stdlib.h>
#include <unistd.h>

#include <QString>
#include <QXmlStreamReader>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "child_process.h"
#include "e2e_support.h"
#include "eve_printer.h"
#include "ipp_e2e_support.h"
#include "ipp_test_messages.h"
#include "loopback_http_server.h"

namespace {

namespace fs = std::filesystem;


class MediaprobeIpp : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (fs::temp_directory_path() / ("mediaprobe-ipp-" + std::to_string(getpid()) + "-XXXXXX"))
                .string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        work_ = root_ / "work";
        fs::create_directories(work_ / "bin");
        fs::copy_file(MEDIAPROBE_BINARY, program());
        profiles_ = std::make_unique<LoopbackHttpServer>("127.0.0.1", profileFiles());
        ASSERT_TRUE(profiles_->listening());
    }
    void TearDown() override {
        printer_.reset();
        profiles_.reset();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path program() const { return work_ / "bin" / "mediaprobe"; }
    std::string programLog() const { return readWholeFile(work_ / "bin" / "logfile.txt"); }
    std::string out(const std::string& name = "out.bin") const { return (work_ / name).string(); }

    void startPrinter(const std::string& profileHost = "localhost") {
        const fs::path attributes = root_ / "printer.conf";
        writeFile(attributes, printerAttributes("http://" + profileHost + ":" +
                                                std::to_string(profiles_->port())));
        printer_ = std::make_unique<EvePrinter>(attributes.string(), root_.string());
        ASSERT_TRUE(printer_->running()) << printer_->log();
        ip_ = printer_->uri();
    }

    ProcessResult run(std::vector<std::string> args) {
        args.insert(args.end(), {"-ip", ip_, "-p", "LF 2500"});
        return runProcess(program().string(), args, work_.string(), {});
    }

    // What ipptool reports for Get-Printer-Attributes with these attributes.
    Lines ipptool(const std::vector<std::string>& attributes) {
        std::string list;
        for (const std::string& name : attributes) {
            list += (list.empty() ? "" : ",") + name;
        }
        const fs::path test = root_ / "get.test";
        writeFile(test, "{\n NAME \"attributes\"\n OPERATION Get-Printer-Attributes\n"
                        " GROUP operation-attributes-tag\n ATTR charset attributes-charset utf-8\n"
                        " ATTR naturalLanguage attributes-natural-language en-us\n"
                        " ATTR uri printer-uri $uri\n ATTR keyword requested-attributes " +
                            list + "\n STATUS successful-ok\n}\n");
        const ProcessResult result =
            runProcess("/usr/bin/ipptool", {"-tv", ip_, test.string()}, "", {});
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        Lines lines;
        const std::regex line(R"(^        ([a-z0-9-]+) \(([^)]*)\) = (.*)$)");
        std::istringstream text(result.out.substr(result.out.find("RECEIVED:")));
        for (std::string one; std::getline(text, one);) {
            std::smatch match;
            if (std::regex_match(one, match, line) && match[1] != "attributes-charset" &&
                match[1] != "attributes-natural-language") {
                lines[match[1]] = one.substr(8);
            }
        }
        EXPECT_FALSE(lines.empty()) << result.out;
        return lines;
    }

    fs::path root_, work_;
    std::string ip_;
    std::unique_ptr<LoopbackHttpServer> profiles_;
    std::unique_ptr<EvePrinter> printer_;
};

TEST_F(MediaprobeIpp, EveryActionWritesWhatIpptoolSeesAndLogsAsBefore) {
    startPrinter();
    struct Case {
        const char* flag;
        int command;
        std::vector<std::string> attributes;
        std::string logTail;
    };
    const Case cases[] = {
        {"-getstatus", 3, kStatusAttributes, "getPrinterStatus OK \ngetMediaStatus OK \n"},
        {"-getdatversion", 4, kCounterAttributes, "getMediaInformationCounter OK \n"},
        {"-getmediainfo", 6, kMediaAttributes, ""},
        {"-getmediainfocount", 7, kCounterAttributes, "getMediaInformationCounter OK \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        const ProcessResult result = run({c.flag, "-o", "out.xml"});
        EXPECT_EQ(result.exitCode, 0) << result.out;
        EXPECT_EQ(programLog(), logHead(c.command, ip_, "", "out.xml") + kConnected + c.logTail);
        EXPECT_EQ(linesOfOurs(readWholeFile(out("out.xml"))), ipptool(c.attributes));
    }
    EXPECT_EQ(linesOfOurs(readWholeFile(out("out.xml"))).count("printer-config-change-time"), 1u);

    // Media file update: the media information goes to -o and to the driver.
    const fs::path media = work_ / "media";
    const ProcessResult update = run({"-o", out("media.xml"), "-m", media.string()});
    EXPECT_EQ(update.exitCode, 0);
    EXPECT_EQ(readWholeFile(media / "logfile.txt"),
              logHead(1, ip_, media.string(), out("media.xml")) + "MEDIADRV FileDataFolderPath: " +
                  media.string() + " \n" + kConnected +
                  "MEDIADRV_ReconfigureMediaSettingsByBuffer successfully updated \n");
    EXPECT_EQ(linesOfOurs(readWholeFile(out("media.xml"))), ipptool(kMediaAttributes));
    EXPECT_EQ(readWholeFile(media / "LF%202500.dat"), readWholeFile(out("media.xml")));
    EXPECT_NE(readWholeFile(out("media.xml")).find("roll_current_36x1800in"), std::string::npos);

    for (const auto& [flag, command, line] :
         {std::tuple{"-prepare", 2, "prepareToPrint OK \n"},
          std::tuple{"-wake", 9, "wakePrinter OK \n"}}) {
        const ProcessResult result = run({flag});
        EXPECT_EQ(result.exitCode, 0) << flag;
        EXPECT_EQ(programLog(), logHead(command, ip_, "", "") + kConnected + line);
    }

    // IPP has no folders: a clear failure, nothing written.
    const ProcessResult folders = run({"-getfoldercap", "-o", out("folders.xml")});
    EXPECT_EQ(folders.exitCode, 1);
    EXPECT_EQ(programLog(),
              logHead(5, ip_, "", out("folders.xml")) + kConnected +
                  "getFolderCapability failed \nReason: IPP printers have no folders \n");
    EXPECT_FALSE(fs::exists(out("folders.xml")));
}

TEST_F(MediaprobeIpp, StoredProfileIsTheServedFileAndOpensInLcms) {
    startPrinter();
    struct Case {
        const char* key;
        const char* mode;
        std::string profile;
        cmsColorSpaceSignature space;
    };
    // "Baryt Qualität" as a UTF-8 command line gives it: the name is compared in UTF-8.
    const Case cases[] = {{"M001", "P1", kRgbProfile, cmsSigRgbData},
                          {"M002", "P2", kCmykProfile, cmsSigCmykData},
                          {"Baryt Qualit\xc3\xa4t", "", kRgbProfile, cmsSigRgbData}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        fs::remove(out("printer.icc"));
        const ProcessResult result =
            run({"-getprofile", "-o", out("printer.icc"), "-k", c.key, "-a", c.mode});
        ASSERT_EQ(result.exitCode, 0);
        EXPECT_EQ(programLog(),
                  logHead(8, ip_, "", out("printer.icc")) + kConnected + "getIccProfile OK \n");
        EXPECT_EQ(readWholeFile(out("printer.icc")), readWholeFile(c.profile));
        cmsHPROFILE profile = cmsOpenProfileFromFile(out("printer.icc").c_str(), "r");
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(cmsGetColorSpace(profile), c.space);
        cmsCloseProfile(profile);
    }

    // A key and mode the printer has no profile for, as the printer protocol reports it.
    fs::remove(out("printer.icc"));
    const ProcessResult missing =
        run({"-getprofile", "-o", out("printer.icc"), "-k", "M001", "-a", "P7"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(programLog(), logHead(8, ip_, "", out("printer.icc")) + kConnected +
                                "GET-PROFILE-RESPONSE PROFILE NOT FOUND :\nReason: the printer has "
                                "no such profile (outcome \"PROFILE NOT FOUND\") \n");
    EXPECT_FALSE(fs::exists(out("printer.icc")));
}

TEST_F(MediaprobeIpp, StatusAndCounterFollowSuppliesAndMediaChangedAtThePrinter) {
    startPrinter();
    ASSERT_EQ(run({"-getstatus", "-o", out("before.xml")}).exitCode, 0);
    ASSERT_EQ(run({"-getmediainfocount", "-o", out("count-before.xml")}).exitCode, 0);

    // ippeveprinter's own pages: supply levels, and the roll loaded in each source.
    ASSERT_NE(localHttpGet(printer_->port(), "/supplies?supply0=15&supply1=5")
                  .find("Supplies updated."),
              std::string::npos);
    ASSERT_NE(localHttpGet(printer_->port(),
                           "/media?size0=roll_max_44x1800in&type0=film&level0=-2&"
                           "size1=roll_current_24x1800in&type1=stationery&level1=-2")
                  .find("Media updated."),
              std::string::npos);

    ASSERT_EQ(run({"-getstatus", "-o", out("after.xml")}).exitCode, 0);
    ASSERT_EQ(run({"-getmediainfocount", "-o", out("count-after.xml")}).exitCode, 0);
    const Lines before = linesOfOurs(readWholeFile(out("before.xml")));
    const Lines after = linesOfOurs(readWholeFile(out("after.xml")));
    EXPECT_EQ(after, ipptool(kStatusAttributes));
    EXPECT_NE(after.at("printer-supply"), before.at("printer-supply"));
    EXPECT_NE(after.at("printer-supply").find("level=15;"), std::string::npos);
    EXPECT_NE(after.at("media-col-ready"), before.at("media-col-ready"));
    EXPECT_NE(after.at("media-ready").find("roll_max_44x1800in"), std::string::npos);
    EXPECT_NE(readWholeFile(out("count-after.xml")), readWholeFile(out("count-before.xml")));
    EXPECT_EQ(linesOfOurs(readWholeFile(out("count-after.xml"))), ipptool(kCounterAttributes));
}

TEST_F(MediaprobeIpp, PrinterErrorsAndProfilesElsewhereFailWithNothingWritten) {
    // A server on another loopback address stands for "another host": it must
    // never be asked.
    profiles_ = std::make_unique<LoopbackHttpServer>(
        "127.0.0.2", [](const LoopbackHttpServer::Request&, LoopbackHttpServer::Reply& reply) {
            reply.send(ipptest::httpAnswer(200, readWholeFile(kRgbProfile)));
        });
    ASSERT_TRUE(profiles_->listening());
    startPrinter("127.0.0.2");
    const ProcessResult foreign =
        run({"-getprofile", "-o", out("printer.icc"), "-k", "M001", "-a", "P1"});
    EXPECT_EQ(foreign.exitCode, 1);
    EXPECT_EQ(programLog(),
              logHead(8, ip_, "", out("printer.icc")) + kConnected + "getIccProfile failed \n" +
                  "Reason: the printer's profile-url \"http://127.0.0.2:" +
                  std::to_string(profiles_->port()) +
                  "/profiles/M001-P1.icc\" is not http on the printer's own host; not fetched \n");
    EXPECT_TRUE(profiles_->requests().empty());

    // A printer path that is not there: ippeveprinter's own error.
    const std::string printer = ip_;
    ip_ = "ipp://localhost:" + std::to_string(printer_->port()) + "/ipp/nothing";
    const ProcessResult unknown = run({"-getstatus", "-o", out("status.xml")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(programLog(),
              logHead(3, ip_, "", out("status.xml")) + kConnected + "getPrinterStatus failed \n" +
                  "Reason: the printer refused the request: IPP client-error-not-found (0x0406): "
                  "\"printer-uri " + ip_ + " not found.\" \n");
    EXPECT_EQ(tree(work_), (std::set<std::string>{"bin", "bin/mediaprobe", "bin/logfile.txt"}));
}

// A printer that answers every IPP request as the test says (the request
// id of the request handed over; 0 for requests that are not IPP). With a
// certificate it speaks only TLS.
class BadPrinter {
  public:
    using Answer = std::function<void(int requestId, LoopbackHttpServer::Reply&)>;
    explicit BadPrinter(Answer answer, const std::string& certificateFolder = "")
        : server_(
              "127.0.0.1",
              [answer](const LoopbackHttpServer::Request& request, LoopbackHttpServer::Reply& reply) {
                  const unilib::IppMessage message = ipptest::decode(request.body);
                  answer(message ? ippGetRequestId(message.get()) : 0, reply);
              },
              certificateFolder.empty() ? LoopbackHttpServer::Tls::Never
                                        : LoopbackHttpServer::Tls::Always,
              {certificateFolder + "/localhost.crt", certificateFolder + "/localhost.key"}) {}
    std::uint16_t port() const { return server_.port(); }
    std::string uri() const {
        return "ipp://localhost:" + std::to_string(server_.port()) + "/ipp/print";
    }

  private:
    LoopbackHttpServer server_;
};

std::string httpHead(const std::string& statusLine, const std::string& fields = "") {
    return "HTTP/1.1 " + statusLine + "\r\n" + fields + "Content-Length: 0\r\n\r\n";
}

// Every failure: its fixed log line, then its reason in the log and on
// standard error, exit status 1, and no output file.
TEST_F(MediaprobeIpp, BrokenAndHostileAnswersFailWithTheirReasonAndNothingWritten) {
    using Reply = LoopbackHttpServer::Reply;
    const auto status = [](ipp_status_t code) {
        return [code](int id, Reply& reply) {
            reply.send(ipptest::chunkedHttpAnswer(200, ipptest::answer(code, id), 50));
        };
    };
    const auto head = [](std::string text) {
        return [text](int, Reply& reply) { reply.send(text); };
    };
    const std::string keys = (root_ / "keys").string();
    ASSERT_FALSE(makeCertificate(keys).empty());
    // Answers the first request of a run, then closes every connection unanswered.
    auto answered = std::make_shared<int>(0);
    auto port = std::make_shared<std::uint16_t>(0);
    struct Case {
        const char* name;
        BadPrinter::Answer answer;
        const char* flag;
        std::string logTail;
        std::string reason;  // %PORT% stands for the printer's port
        bool tlsOnly = false;
    };
    const Case cases[] = {
        {"client-error-not-found", status(IPP_STATUS_ERROR_NOT_FOUND), "-getmediainfocount",
         "getMediaInformationCounter failed \n",
         "the printer refused the request: IPP client-error-not-found (0x0406)"},
        {"server-error-internal-error", status(IPP_STATUS_ERROR_INTERNAL), "-getmediainfo",
         "Error getMediaInformation err: -8 \n",
         "the printer refused the request: IPP server-error-internal-error (0x0500)"},
        {"client-error-not-authenticated", status(IPP_STATUS_ERROR_NOT_AUTHENTICATED), "-getstatus",
         "getPrinterStatus failed \n",
         "the printer requires authentication (IPP client-error-not-authenticated (0x0402))"},
        {"HTTP 401", head(httpHead("401 Unauthorized", "WWW-Authenticate: Basic realm=\"x\"\r\n")),
         "-getstatus", "getPrinterStatus failed \n",
         "the printer requires authentication (HTTP 401 Unauthorized)"},
        {"HTTP 404", head(httpHead("404 Not Found")), "-wake", "wakePrinter failed \n",
         "the printer answered HTTP 404 Not Found"},
        {"HTTP 400 Bad Host", head(httpHead("400 Bad Request")), "-prepare",
         "prepareToPrint failed \n", "the printer answered HTTP 400 Bad Request"},
        {"HTTP 426, and 426 again to the switch",
         head(httpHead("426 Upgrade Required", "Upgrade: TLS/1.2,TLS/1.1,TLS/1.0\r\n")),
         "-getdatversion", "getMediaInformationCounter failed \n",
         "the printer asked for TLS but refused to switch to it (HTTP 426)"},
        {"301 to ipps on the same port, which speaks no TLS",
         [port](int, Reply& reply) {
             reply.send(httpHead("301 Moved Permanently", "Location: ipps://localhost:" +
                                                              std::to_string(*port) +
                                                              "/ipp/print\r\n"));
         },
         "-getstatus", "getPrinterStatus failed \n",
         "TLS with localhost:%PORT% failed: the printer answered in plain HTTP, not TLS"},
        {"301 to another host",
         head(httpHead("301 Moved Permanently", "Location: ipps://127.0.0.9:631/ipp/print\r\n")),
         "-getstatus", "getPrinterStatus failed \n",
         "the printer redirected to another host (ipps://127.0.0.9:631/ipp/print); only its own "
         "host is followed"},
        {"drops the connection after the first answer",
         [answered](int id, Reply& reply) {
             if ((*answered)++ == 0) {
                 reply.send(ipptest::httpAnswer(200, ipptest::answer(IPP_STATUS_OK, id, [](ipp_t* m) {
                     ippAddInteger(m, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state",
                                   IPP_PSTATE_IDLE);
                 })));
             }
         },
         "-getstatus", "getPrinterStatus OK \ngetMediaStatus failed -5 \n",
         "the printer closed the connection without answering"},
        {"speaks only TLS", status(IPP_STATUS_OK), "-getmediainfocount",
         "getMediaInformationCounter failed \n",
         "the printer speaks only TLS on this port (use ipps://)", true},
        {"truncated IPP message",
         [](int id, Reply& reply) {
             const std::string body = ipptest::answer(IPP_STATUS_OK, id, [](ipp_t* m) {
                 ippAddString(m, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-state-message", nullptr,
                              "Idle.");
             });
             reply.send(ipptest::httpAnswer(200, body.substr(0, body.size() - 8)));
         },
         "-getstatus", "getPrinterStatus failed \n", "the printer's answer is not a whole IPP message"},
        {"malformed IPP message",
         [](int, Reply& reply) { reply.send(ipptest::httpAnswer(200, "\x02\x00garbage")); },
         "-getdatversion", "getMediaInformationCounter failed \n",
         "the printer's answer is not a whole IPP message"},
        {"attribute with a 1 MB value",
         [](int id, Reply& reply) {
             std::string body = ipptest::answer(IPP_STATUS_OK, id);
             body.pop_back();
             body += std::string("\x04\x30\x00\x0eprinter-supply\xff\xff", 20) +
                     std::string(1 << 20, 's') + "\x03";
             reply.send(ipptest::httpAnswer(200, body));
         },
         "-getstatus", "getPrinterStatus failed \n", "the printer's answer is not a whole IPP message"},
        {"lying chunk size",
         [](int id, Reply& reply) {
             const std::string body = ipptest::answer(IPP_STATUS_OK, id);
             reply.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFF\r\n" + body +
                        "\r\n0\r\n\r\n");
         },
         "-getmediainfocount", "getMediaInformationCounter failed \n",
         "the printer closed the connection before its answer was complete"},
        {"endless chunked body",
         [](int, Reply& reply) {
             if (!reply.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) {
                 return;
             }
             const std::string chunk = "1000\r\n" + std::string(4096, 'e') + "\r\n";
             while (reply.send(chunk)) {
             }
         },
         "-getmediainfocount", "getMediaInformationCounter failed \n",
         "the printer's answer is larger than 16 MiB"},
        {"profile-url on another host",
         [](int id, Reply& reply) {
             reply.send(ipptest::httpAnswer(200, ipptest::answer(IPP_STATUS_OK, id, [](ipp_t* m) {
                 unilib::IppMessage profile(ippNew());
                 ippAddString(profile.get(), IPP_TAG_ZERO, IPP_TAG_NAME, "profile-name", nullptr,
                              "M001-P1");
                 ippAddString(profile.get(), IPP_TAG_ZERO, IPP_TAG_URI, "profile-url", nullptr,
                              "http://127.0.0.3:80/M001-P1.icc");
                 ippAddCollection(m, IPP_TAG_PRINTER, "printer-icc-profiles", profile.get());
             })));
         },
         "-getprofile", "getIccProfile failed \n",
         "the printer's profile-url \"http://127.0.0.3:80/M001-P1.icc\" is not http on the "
         "printer's own host; not fetched"},
        {"stopped printer",
         [](int id, Reply& reply) {
             reply.send(ipptest::httpAnswer(200, ipptest::answer(IPP_STATUS_OK, id, [](ipp_t* m) {
                 ippAddInteger(m, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state",
                               IPP_PSTATE_STOPPED);
                 ippAddString(m, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons",
                              nullptr, "media-empty-error");
                 ippAddBoolean(m, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
             })));
         },
         "-prepare", "prepareToPrint failed \n", "the printer is stopped (media-empty-error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *answered = 0;
        BadPrinter bad(c.answer, c.tlsOnly ? keys : "");
        *port = bad.port();
        ip_ = bad.uri();
        const std::string flag = c.flag;
        const bool writes = flag != "-prepare" && flag != "-wake";
        const ProcessResult result =
            writes ? run({c.flag, "-o", out(), "-k", "M001", "-a", "P1"}) : run({c.flag});
        EXPECT_EQ(result.exitCode, 1);
        const int command = flag == "-getstatus"           ? 3
                            : flag == "-getdatversion"     ? 4
                            : flag == "-getmediainfo"      ? 6
                            : flag == "-getmediainfocount" ? 7
                            : flag == "-getprofile"        ? 8
                            : flag == "-wake"              ? 9
                                                           : 2;
        const std::string reason =
            std::regex_replace(c.reason, std::regex("%PORT%"), std::to_string(bad.port()));
        EXPECT_EQ(programLog(), logHead(command, ip_, "", writes ? out() : "") + kConnected +
                                    c.logTail + "Reason: " + reason + " \n");
        EXPECT_NE(result.err.find("mediaprobe: " + reason + "\n"), std::string::npos) << result.err;
        EXPECT_EQ(tree(work_), (std::set<std::string>{"bin", "bin/mediaprobe", "bin/logfile.txt"}));
    }
}

TEST_F(MediaprobeIpp, PrinterInPowerSavingGivesSleep) {
    BadPrinter sleeping([](int id, LoopbackHttpServer::Reply& reply) {
        reply.send(ipptest::httpAnswer(
            200, ipptest::answer(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, id)));
    });
    ip_ = sleeping.uri();
    const ProcessResult result = run({"-getstatus", "-o", out()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(readWholeFile(out()), "SLEEP");
    EXPECT_EQ(programLog(), logHead(3, ip_, "", out()) + kConnected + "Printer is sleeping \n");
}

}  // namespace
