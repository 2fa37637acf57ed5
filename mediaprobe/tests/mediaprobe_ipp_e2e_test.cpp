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
#include "ipp_test_messages.h"
#include "loopback_http_server.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::map<std::string, std::string>;


// The attributes each action asks for (the library's README lists them).
const std::vector<std::string> kStatusAttributes = {
    "printer-state", "printer-state-reasons", "printer-state-message", "printer-is-accepting-jobs",
    "media-ready", "media-col-ready", "printer-supply", "printer-supply-description",
    "marker-colors", "marker-high-levels", "marker-levels", "marker-low-levels", "marker-names",
    "marker-types"};
const std::vector<std::string> kMediaAttributes = {"media-col-database", "media-type-supported",
                                                   "media-source-supported"};
const std::vector<std::string> kCounterAttributes = {
    "printer-config-change-time", "printer-config-change-date-time", "media-col-ready"};

// A large-format printer: two rolls loaded, a roll catalogue, four inks and
// two stored profiles served from `profileHost`:`profilePort`.
std::string printerAttributes(const std::string& profileHost, std::uint16_t profilePort) {
    const std::string base = "http://" + profileHost + ":" + std::to_string(profilePort);
    return "ATTR text printer-make-and-model \"LF Test 44in\"\n"
           "ATTR keyword media-supported roll_current_36x1800in,roll_current_24x1800in,"
           "roll_max_44x1800in,roll_min_8x4in\n"
           "ATTR keyword media-ready roll_current_36x1800in,roll_current_24x1800in\n"
           "ATTR collection media-col-ready {MEMBER keyword media-key \"roll_current_36x1800in\" "
           "MEMBER collection media-size {MEMBER integer x-dimension 91440 MEMBER integer "
           "y-dimension 4572000} MEMBER keyword media-source \"main-roll\" MEMBER keyword "
           "media-type \"photographic-glossy\"},{MEMBER keyword media-key "
           "\"roll_current_24x1800in\" MEMBER collection media-size {MEMBER integer x-dimension "
           "60960 MEMBER integer y-dimension 4572000} MEMBER keyword media-source "
           "\"alternate-roll\" MEMBER keyword media-type \"stationery\"}\n"
           "ATTR collection media-col-database {MEMBER keyword media-key "
           "\"roll_current_36x1800in\" MEMBER collection media-size {MEMBER integer x-dimension "
           "91440 MEMBER integer y-dimension 4572000}},{MEMBER keyword media-key "
           "\"roll_current_24x1800in\" MEMBER collection media-size {MEMBER integer x-dimension "
           "60960 MEMBER integer y-dimension 4572000}},{MEMBER collection media-size {MEMBER "
           "rangeOfInteger x-dimension 20320-111760 MEMBER rangeOfInteger y-dimension "
           "10160-4572000}}\n"
           "ATTR keyword media-type-supported photographic-glossy,stationery,film\n"
           "ATTR keyword media-source-supported main-roll,alternate-roll\n"
           "ATTR octetString printer-input-tray "
           "\"type=continuousRoll;mediafeed=4572000;mediaxfeed=91440;maxcapacity=-2;level=-2;"
           "status=0;name=main-roll;\",\"type=continuousRoll;mediafeed=4572000;mediaxfeed=60960;"
           "maxcapacity=-2;level=-2;status=0;name=alternate-roll;\"\n"
           "ATTR octetString printer-supply "
           "\"index=1;class=supplyThatIsConsumed;type=ink;unit=percent;maxcapacity=100;level=80;"
           "colorantname=cyan;\",\"index=2;class=supplyThatIsConsumed;type=ink;unit=percent;"
           "maxcapacity=100;level=60;colorantname=magenta;\"\n"
           "ATTR text printer-supply-description \"Cyan Ink\",\"Magenta Ink\"\n"
           "ATTR name marker-names Cyan,Magenta\n"
           "ATTR name marker-colors \"#00FFFF\",\"#FF00FF\"\n"
           "ATTR integer marker-levels 80,60\n"
           "ATTR keyword marker-types ink-cartridge,ink-cartridge\n"
           "ATTR collection printer-icc-profiles {MEMBER name profile-name \"M001-P1\" MEMBER uri "
           "profile-url \"" + base + "/profiles/M001-P1.icc\"},{MEMBER name profile-name "
           "\"M002-P2\" MEMBER uri profile-url \"" + base + "/profiles/M002-P2.icc\"}\n";
}

// A value of an element of ours as ipptool writes it: collections as
// {member=value ...}, several values joined by commas.
std::string ippToolValue(QXmlStreamReader& xml) {
    if (xml.attributes().value("type") != QLatin1String("collection")) {
        return xml.readElementText().toStdString();
    }
    std::string text = "{";
    std::string lastName;
    while (xml.readNextStartElement()) {
        const std::string name = xml.name().toString().toStdString();
        const std::string value = ippToolValue(xml);
        if (name == lastName) {
            text += "," + value;
        } else {
            text += (text.size() > 1 ? " " : "") + name + "=" + value;
        }
        lastName = name;
    }
    return text + "}";
}

// The printer attributes of every document in a file of ours, as ipptool
// lines "name (type) = values", by name.
Lines linesOfOurs(const std::string& file) {
    Lines lines;
    std::size_t start = file.find("<?xml");
    while (start != std::string::npos) {
        const std::size_t next = file.find("<?xml", start + 1);
        QXmlStreamReader xml(QByteArray::fromStdString(file.substr(start, next - start)));
        std::map<std::string, std::pair<std::string, std::vector<std::string>>> values;
        std::vector<std::string> order;
        if (xml.readNextStartElement()) {
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("printer-attributes")) {
                    xml.skipCurrentElement();
                    continue;
                }
                while (xml.readNextStartElement()) {
                    const std::string name = xml.name().toString().toStdString();
                    const std::string type = xml.attributes().value("type").toString().toStdString();
                    if (!values.count(name)) {
                        order.push_back(name);
                    }
                    values[name].first = type;
                    values[name].second.push_back(ippToolValue(xml));
                }
            }
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        for (const std::string& name : order) {
            const auto& [type, list] = values[name];
            std::string joined;
            for (const std::string& value : list) {
                joined += (joined.empty() ? "" : ",") + value;
            }
            lines[name] = name + " (" + (list.size() > 1 ? "1setOf " : "") + type + ") = " + joined;
        }
        start = next;
    }
    return lines;
}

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
        profiles_ = std::make_unique<LoopbackHttpServer>(
            "127.0.0.1", [](const LoopbackHttpServer::Request& request,
                            LoopbackHttpServer::Reply& reply) {
                const std::string line = request.head.substr(0, request.head.find("\r\n"));
                const std::string file = line == "GET /profiles/M001-P1.icc HTTP/1.1"   ? kRgbProfile
                                         : line == "GET /profiles/M002-P2.icc HTTP/1.1" ? kCmykProfile
                                                                                         : "";
                const std::string body = file.empty() ? "" : readWholeFile(file);
                // Chunked, as IPP servers send files.
                reply.send(file.empty() ? "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"
                                        : ipptest::chunkedHttpAnswer(200, body, 1000));
            });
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
        writeFile(attributes, printerAttributes(profileHost, profiles_->port()));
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
              logHead(5, ip_, "", out("folders.xml")) + kConnected + "getFolderCapability failed \n");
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
    const Case cases[] = {{"M001", "P1", kRgbProfile, cmsSigRgbData},
                          {"M002", "P2", kCmykProfile, cmsSigCmykData}};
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
                                "GET-PROFILE-RESPONSE PROFILE NOT FOUND :\n");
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
              logHead(8, ip_, "", out("printer.icc")) + kConnected + "getIccProfile failed \n");
    EXPECT_TRUE(profiles_->requests().empty());

    // A printer path that is not there: ippeveprinter's own error.
    const std::string printer = ip_;
    ip_ = "ipp://localhost:" + std::to_string(printer_->port()) + "/ipp/nothing";
    const ProcessResult unknown = run({"-getstatus", "-o", out("status.xml")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(programLog(),
              logHead(3, ip_, "", out("status.xml")) + kConnected + "getPrinterStatus failed \n");
    EXPECT_EQ(tree(work_), (std::set<std::string>{"bin", "bin/mediaprobe", "bin/logfile.txt"}));
}

// A printer that answers every IPP request with `body` (the request id of
// the request put in where the test asks for it).
class BadPrinter {
  public:
    explicit BadPrinter(std::function<void(int requestId, LoopbackHttpServer::Reply&)> answer)
        : server_("127.0.0.1", [answer](const LoopbackHttpServer::Request& request,
                                        LoopbackHttpServer::Reply& reply) {
              const unilib::IppMessage message = ipptest::decode(request.body);
              answer(message ? ippGetRequestId(message.get()) : 0, reply);
          }) {}
    std::string uri() const {
        return "ipp://localhost:" + std::to_string(server_.port()) + "/ipp/print";
    }

  private:
    LoopbackHttpServer server_;
};

TEST_F(MediaprobeIpp, BrokenAndHostileAnswersFailWithNothingWritten) {
    using Reply = LoopbackHttpServer::Reply;
    const auto status = [](ipp_status_t code) {
        return [code](int id, Reply& reply) {
            reply.send(ipptest::chunkedHttpAnswer(200, ipptest::answer(code, id), 50));
        };
    };
    struct Case {
        const char* name;
        std::function<void(int, Reply&)> answer;
        const char* flag;
        std::string logTail;
    };
    const Case cases[] = {
        {"client-error-not-found", status(IPP_STATUS_ERROR_NOT_FOUND), "-getmediainfocount",
         "getMediaInformationCounter failed \n"},
        {"server-error-internal-error", status(IPP_STATUS_ERROR_INTERNAL), "-getmediainfo",
         "Error getMediaInformation err: -8 \n"},
        {"client-error-not-authorized", status(IPP_STATUS_ERROR_NOT_AUTHORIZED), "-getstatus",
         "getPrinterStatus failed \n"},
        {"truncated IPP message",
         [](int id, Reply& reply) {
             const std::string body = ipptest::answer(IPP_STATUS_OK, id, [](ipp_t* m) {
                 ippAddString(m, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-state-message", nullptr,
                              "Idle.");
             });
             reply.send(ipptest::httpAnswer(200, body.substr(0, body.size() - 8)));
         },
         "-getstatus", "getPrinterStatus failed \n"},
        {"malformed IPP message",
         [](int, Reply& reply) { reply.send(ipptest::httpAnswer(200, "\x02\x00garbage")); },
         "-getdatversion", "getMediaInformationCounter failed \n"},
        {"attribute with a 1 MB value",
         [](int id, Reply& reply) {
             std::string body = ipptest::answer(IPP_STATUS_OK, id);
             body.pop_back();
             body += std::string("\x04\x30\x00\x0eprinter-supply\xff\xff", 20) +
                     std::string(1 << 20, 's') + "\x03";
             reply.send(ipptest::httpAnswer(200, body));
         },
         "-getstatus", "getPrinterStatus failed \n"},
        {"lying chunk size",
         [](int id, Reply& reply) {
             const std::string body = ipptest::answer(IPP_STATUS_OK, id);
             reply.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFF\r\n" + body +
                        "\r\n0\r\n\r\n");
         },
         "-getmediainfocount", "getMediaInformationCounter failed \n"},
        {"endless chunked body",
         [](int, Reply& reply) {
             if (!reply.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) {
                 return;
             }
             const std::string chunk = "1000\r\n" + std::string(4096, 'e') + "\r\n";
             while (reply.send(chunk)) {
             }
         },
         "-getmediainfocount", "getMediaInformationCounter failed \n"},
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
         "-getprofile", "getIccProfile failed \n"},
        {"stopped printer",
         [](int id, Reply& reply) {
             reply.send(ipptest::httpAnswer(200, ipptest::answer(IPP_STATUS_OK, id, [](ipp_t* m) {
                 ippAddInteger(m, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state",
                               IPP_PSTATE_STOPPED);
                 ippAddBoolean(m, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
             })));
         },
         "-prepare", "prepareToPrint failed \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BadPrinter bad(c.answer);
        ip_ = bad.uri();
        const std::string flag = c.flag;
        const bool writes = flag != "-prepare";
        const ProcessResult result =
            writes ? run({c.flag, "-o", out(), "-k", "M001", "-a", "P1"}) : run({c.flag});
        EXPECT_EQ(result.exitCode, 1);
        const int command = flag == "-getstatus"          ? 3
                            : flag == "-getdatversion"    ? 4
                            : flag == "-getmediainfo"     ? 6
                            : flag == "-getmediainfocount" ? 7
                            : flag == "-getprofile"       ? 8
                                                          : 2;
        EXPECT_EQ(programLog(),
                  logHead(command, ip_, "", writes ? out() : "") + kConnected + c.logTail);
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
