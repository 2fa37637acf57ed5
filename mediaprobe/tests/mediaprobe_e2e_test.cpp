// Runs the real mediaprobe program against the printer simulator on 127.0.0.1
// and checks what a caller sees: the exit code, the log and the output file.

#include <gtest/gtest.h>
#include <lcms2.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "child_process.h"
#include "e2e_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = SIMULATOR_FIXTURES;
// The simulator's longest lifetime: longer than the test's TIMEOUT, so that
// CTest ends a hanging test before a simulator could stop under a running one.
const char* const kSimulatorLifetimeMs = "600000";

std::string fixture(const std::string& name) {
    return readWholeFile(kFixtures + "/" + name);
}

class Mediaprobe : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mediaprobe-e2e-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        work_ = root_ / "work";
        sim_ = root_ / "sim";
        fs::create_directories(work_ / "bin");
        fs::create_directories(sim_);
        // The log goes beside the program when no -m folder is given.
        fs::copy_file(MEDIAPROBE_BINARY, program());
    }
    void TearDown() override {
        simulator_.reset();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path program() const { return work_ / "bin" / "mediaprobe"; }
    std::string programLog() const { return readWholeFile(work_ / "bin" / "logfile.txt"); }
    std::string out(const std::string& name = "out.bin") const { return (work_ / name).string(); }
    std::string requests() const { return readWholeFile(sim_ / "requests.log"); }

    void startPrinter(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--port",
                                         "0",
                                         "--fixtures",
                                         kFixtures,
                                         "--profile",
                                         kRgbProfile,
                                         "--request-log",
                                         (sim_ / "requests.log").string(),
                                         "--lifetime-ms",
                                         kSimulatorLifetimeMs,
                                         "--max-connections",
                                         "8"};
        args.insert(args.end(), extra.begin(), extra.end());
        simulator_ = std::make_unique<BackgroundProcess>(SIMULATOR_BINARY, args);
        const std::string line = simulator_->firstLine();
        ASSERT_EQ(line.rfind("listening on 127.0.0.1:", 0), 0u) << line;
        ip_ = line.substr(std::string("listening on ").size());
    }

    ProcessResult run(const std::vector<std::string>& args,
                      const std::vector<std::string>& environment = {}) {
        return runProcess(program().string(), args, work_.string(), environment);
    }

    fs::path root_, work_, sim_;
    std::string ip_;
    std::unique_ptr<BackgroundProcess> simulator_;
};

TEST_F(Mediaprobe, NoArgumentsPrintsUsageAndLogsInvalidParameters) {
    const ProcessResult result = run({});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(programLog(),
              "Init Log \ninvalid parameterscommand: 1\nip: \ndat file path: \noutput: \n"
              "print model: \n");
    const std::string usage =
        "mediaprobe usage:\n"
        "1) prepare to print command\n-prepare\n-ip ipaddr\n-p printer model \n\n"
        "2) media file update\n-ip ipaddr\n-o outputfile\n-m mediafile path\n-p printer model \n\n"
        "3) getstatus\n-getstatus\n-ip ipaddr\n-o outputfile\n-p printer model \n\n"
        "4) getdaversion\n-getdaversion\n-ip ipaddr\n-o outputfile\n-p printer model \n\n"
        "5) get Folder capability\n-getfoldercap\n-ip ipaddr\n-o outputfile\n-l language\n"
        "-p printer model \n\n"
        "6) get media information\n-getmediainfo\n-ip ipaddr\n-o outputfile\n-l language\n"
        "-p printer model \n\n"
        "6) get media information counter\n-getmediainfocount\n-ip ipaddr\n-o outputfile\n"
        "-p printer model \n\n"
        "6) get profile\n-getprofile\n-ip ipaddr\n-o outputfile\n-k mediakey\n-l language\n"
        "-a paper mode\n-p printer model \n\n"
        "7) wake printer\n-wake\n-ip ipaddr\n-p printer model \n\n"
        "- supported models: \n LF 2500\n LF 2500 42in\n LF 2500 60in\n LF 2600 61in\n"
        " LF 6200\n LF 6200 42in\n LF 6200 60in\n LF 7100\n LF 7100 Monochrome\n LF 7100ps\n"
        " TD 520 24in\n TD 520 36in\n TD 920\n TD 920ps\n TD 1500\n TD 1500ps\n FB 500\n"
        " FB 700\n LX 310\n LX 330\n LX 360\n LX 3000 \n\n"
        " Supported Language:\n de-DE\n en-US\n es-ES\n ca-ES\n fr-FR\n it-IT\n ja-JA \n\n";
    EXPECT_EQ(result.err, usage);
    EXPECT_EQ(result.out, "");
}

TEST_F(Mediaprobe, InvalidCommandLinesNeverReachThePrinter) {
    startPrinter();
    struct Case {
        std::vector<std::string> args;
        std::string log;
    };
    const Case cases[] = {
        // The model is required for every action.
        {{"-wake", "-ip", ip_}, logHead(9, ip_, "", "", "")},
        // An option as the last word has no value and no effect.
        {{"-wake", "-ip", ip_, "-p"}, logHead(9, ip_, "", "", "")},
        // The usage's "-getdaversion" is no action flag: a media update without -m.
        {{"-getdaversion", "-ip", ip_, "-o", out(), "-p", "LF 2500"},
         logHead(1, ip_, "", out(), "LF 2500")},
    };
    for (const Case& c : cases) {
        const ProcessResult result = run(c.args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(programLog(), "Init Log \ninvalid parameters" + c.log.substr(10));
        EXPECT_EQ(result.err.rfind("mediaprobe usage:\n", 0), 0u);
    }
    EXPECT_EQ(requests(), "");
    EXPECT_FALSE(fs::exists(out()));

    // An address in no known form: the usage, after the log's reason.
    const ProcessResult address = run({"-wake", "-ip", "printer:8290", "-p", "LF 2500"});
    EXPECT_EQ(address.exitCode, 1);
    EXPECT_EQ(programLog(), logHead(9, "printer:8290", "", "", "LF 2500") +
                                "WinSock OK\nUniLib Version: 1.0.0 \nError Creating Context \n"
                                "Reason: the address is neither a.b.c.d[:PORT] nor "
                                "ipp://HOST[:PORT][/PATH] nor ipps://... \n");
    EXPECT_NE(address.err.find("\nmediaprobe usage:\n"), std::string::npos) << address.err;
}

TEST_F(Mediaprobe, HelpShowsIppAddressesWithExamplesAndWritesNoLog) {
    const ProcessResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("mediaprobe usage:\n", 0), 0u);
    for (const char* text : {"-ip ipp://HOST[:PORT][/PATH] or -ip ipps://HOST[:PORT][/PATH]",
                             "mediaprobe -getstatus -ip ipp://", "-ip ipps://",
                             "mediaprobe --trust-certificate ipps://HOST[:PORT] SHA256-FINGERPRINT"}) {
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    }
    EXPECT_FALSE(fs::exists(work_ / "bin" / "logfile.txt"));
}

TEST_F(Mediaprobe, EachActionStoresTheAnswerBytesAndLogsItsSteps) {
    startPrinter({"--max-connections", "20"});
    const std::string mediaInfo = fixture("media-information.xml");
    const std::string counter = fixture("media-information-counter.xml");
    struct Case {
        const char* flag;
        int command;
        std::optional<std::string> file;
        std::string logTail;
    };
    const Case cases[] = {
        {"-prepare", 2, std::nullopt, "prepareToPrint OK \n"},
        {"-getstatus", 3,
         fixture("printer-status.xml") + fixture("media-status.xml") +
             fixture("ink-system-status.xml"),
         "getPrinterStatus OK \ngetMediaStatus OK \n"},
        {"-getdatversion", 4, counter, "getMediaInformationCounter OK \n"},
        {"-getfoldercap", 5, fixture("folder-capability.xml"), "getFolderCapability OK \n"},
        {"-getmediainfo", 6, mediaInfo, ""},
        {"-getmediainfocount", 7, counter, "getMediaInformationCounter OK \n"},
        {"-getprofile", 8, readWholeFile(kRgbProfile), "getIccProfile OK \n"},
        {"-wake", 9, std::nullopt, "wakePrinter OK \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        writeFile(out(), "old contents that must go");
        const ProcessResult result =
            run({c.flag, "-ip", ip_, "-o", "out.bin", "-p", "LF 2500", "-k", "M001", "-a", "P1"});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(programLog(),
                  logHead(c.command, ip_, "", "out.bin", "LF 2500") + kConnected + c.logTail);
        EXPECT_EQ(readWholeFile(out()), c.file.value_or("old contents that must go"));
    }
    EXPECT_NE(requests().find("<GET-PROFILE model=\"LF 2500\" language=\"en-US\" mediaKey=\"M001\" "
                              "paperMode=\"P1\"/>"),
              std::string::npos);
}

TEST_F(Mediaprobe, ProfileWrittenIsThePrintersProfileAndOpensInLcms) {
    struct Case {
        const char* name;
        std::vector<std::string> printer;
        std::string profile;
        cmsColorSpaceSignature space;
    };
    const Case cases[] = {
        // Base64 broken into lines gives the same bytes as the unbroken text.
        {"Base64 in lines",
         {"--profile", kCmykProfile, "--base64-lines"},
         kCmykProfile,
         cmsSigCmykData},
        {"slowly in small pieces",
         {"--piece-bytes", "7", "--piece-delay-ms", "1"},
         kRgbProfile,
         cmsSigRgbData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startPrinter(c.printer);
        fs::remove(out());
        const ProcessResult result = run({"-getprofile", "-ip", ip_, "-o", out(), "-p", "LX 3000"},
                                         {"UNILIB_TIMEOUT_SECONDS=10"});
        ASSERT_EQ(result.exitCode, 0);
        EXPECT_EQ(readWholeFile(out()), readWholeFile(c.profile));
        cmsHPROFILE profile = cmsOpenProfileFromFile(out().c_str(), "r");
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(cmsGetColorSpace(profile), c.space);
        cmsCloseProfile(profile);
    }
}

TEST_F(Mediaprobe, MediaUpdateKeepsItsLogInAFolderItHadToMake) {
    startPrinter();
    const fs::path media = work_ / "media" / "new" / "folder";
    const ProcessResult result =
        run({"-ip", ip_, "-o", out(), "-m", media.string(), "-p", "LF 2500 42in"});
    EXPECT_EQ(result.exitCode, 0);
    const std::string info = fixture("media-information.xml");
    EXPECT_EQ(readWholeFile(media / "logfile.txt"),
              logHead(1, ip_, media.string(), out(), "LF 2500 42in") +
                  "MEDIADRV FileDataFolderPath: " + media.string() + " \n" + kConnected +
                  "MEDIADRV_ReconfigureMediaSettingsByBuffer successfully updated \n");
    EXPECT_EQ(readWholeFile(out()), info);
    EXPECT_EQ(readWholeFile(media / "LF%202500%2042in.dat"), info);
    EXPECT_FALSE(fs::exists(work_ / "bin" / "logfile.txt"));
}

TEST_F(Mediaprobe, MediaUpdateGoesOnWhenItsOutputFileCannotBeMade) {
    startPrinter();
    const fs::path media = work_ / "media";
    const std::string output = (work_ / "missing" / "media.xml").string();
    const ProcessResult result =
        run({"-ip", ip_, "-o", output, "-m", media.string(), "-p", "LF 7100"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(readWholeFile(media / "logfile.txt"),
              logHead(1, ip_, media.string(), output, "LF 7100") + "MEDIADRV FileDataFolderPath: " +
                  media.string() + " \n" + kConnected + "Error creating file " + output + " \n" +
                  "Reason: cannot write " + output + ": No such file or directory \n" +
                  "MEDIADRV_ReconfigureMediaSettingsByBuffer successfully updated \n");
    EXPECT_EQ(readWholeFile(media / "LF%207100.dat"), fixture("media-information.xml"));
    EXPECT_FALSE(fs::exists(work_ / "missing"));
}

TEST_F(Mediaprobe, MediaUpdateModelNameStaysInsideTheMediaFolder) {
    startPrinter();
    const fs::path media = work_ / "media";
    const ProcessResult result =
        run({"-getdaversion", "-ip", ip_, "-o", out(), "-m", media.string(), "-p", "../../x"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(readWholeFile(media / "logfile.txt").find("command: 1\n"), std::string::npos);
    EXPECT_EQ(tree(work_),
              (std::set<std::string>{"bin", "bin/mediaprobe", "media", "media/logfile.txt",
                                     "media/%2E%2E%2F%2E%2E%2Fx.dat", "out.bin"}));
}

TEST_F(Mediaprobe, SleepingPrinterGivesSleep) {
    startPrinter({"--sleep"});
    const ProcessResult result = run({"-getstatus", "-ip", ip_, "-o", out(), "-p", "TD 920"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(readWholeFile(out()), "SLEEP");
    EXPECT_EQ(programLog(),
              logHead(3, ip_, "", out(), "TD 920") + kConnected + "Printer is sleeping \n");
}

TEST_F(Mediaprobe, LanguageOutsideTheListIsSentAsEnUs) {
    startPrinter();
    for (const char* language : {"xx-XX", "it-IT"}) {
        fs::remove(sim_ / "requests.log");
        const ProcessResult result =
            run({"-getfoldercap", "-ip", ip_, "-o", out(), "-p", "FB 500", "-l", language});
        EXPECT_EQ(result.exitCode, 0);
        const std::string sent = std::string(language) == "it-IT" ? "it-IT" : "en-US";
        EXPECT_NE(requests().find("<GET-FOLDER-CAPABILITY model=\"FB 500\" language=\"" + sent +
                                  "\" folder=\"Folder\"/>"),
                  std::string::npos)
            << requests();
    }
}

TEST_F(Mediaprobe, OutputFileThatCannotBeMade) {
    startPrinter();
    // -getmediainfo ignores it; the others log the absolute path and fail.
    const ProcessResult info =
        run({"-getmediainfo", "-ip", ip_, "-o", "missing/x.xml", "-p", "LF 2500"});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_EQ(programLog(), logHead(6, ip_, "", "missing/x.xml", "LF 2500") + kConnected);

    const ProcessResult count =
        run({"-getmediainfocount", "-ip", ip_, "-o", "missing/x.xml", "-p", "LF 2500"});
    EXPECT_EQ(count.exitCode, 1);
    const std::string path = (work_ / "missing/x.xml").string();
    EXPECT_EQ(programLog(), logHead(7, ip_, "", "missing/x.xml", "LF 2500") + kConnected +
                                "Error opening " + path + " :\nReason: cannot write " + path +
                                ": No such file or directory \n");
    EXPECT_EQ(count.err, "mediaprobe: cannot write " + path + ": No such file or directory\n");
    EXPECT_FALSE(fs::exists(work_ / "missing"));
}

TEST_F(Mediaprobe, PrinterRefusingARequestFailsTheAction) {
    const std::string kRefused = "the printer answered HTTP 500 Internal Server Error";
    struct Case {
        const char* flag;
        const char* failing;
        int command;
        std::string logTail;
    };
    // Answers that arrived before the refusal are not written: a failed run
    // leaves no output file.
    const Case cases[] = {
        {"", "GET-MEDIA-INFORMATION", 1, "Error getMediaInformation err: -8 \n"},
        {"-prepare", "PREPARE-TO-PRINT", 2, "prepareToPrint failed \n"},
        {"-getstatus", "GET-PRINTER-STATUS", 3, "getPrinterStatus failed \n"},
        {"-getstatus", "GET-MEDIA-STATUS", 3, "getPrinterStatus OK \ngetMediaStatus failed -8 \n"},
        {"-getstatus", "GET-INK-SYSTEM-STATUS", 3,
         "getPrinterStatus OK \ngetMediaStatus OK \ngetInkSystemStatus failed \n"},
        {"-getdatversion", "GET-MEDIA-INFORMATION-COUNTER", 4,
         "getMediaInformationCounter failed \n"},
        {"-getfoldercap", "GET-FOLDER-CAPABILITY", 5, "getFolderCapability failed \n"},
        {"-getmediainfo", "GET-MEDIA-INFORMATION", 6, "Error getMediaInformation err: -8 \n"},
        {"-getmediainfocount", "GET-MEDIA-INFORMATION-COUNTER", 7,
         "getMediaInformationCounter failed \n"},
        {"-getprofile", "GET-PROFILE", 8, "getIccProfile failed \n"},
        {"-wake", "WAKE-PRINTER", 9, "wakePrinter failed \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flag) + " " + c.failing);
        startPrinter({"--fail", c.failing});
        fs::remove(out());
        const fs::path media = work_ / "media";
        std::vector<std::string> args = {"-ip", ip_, "-o", out(), "-p", "LF 6200"};
        std::string log;
        if (c.command == 1) {
            args.insert(args.end(), {"-m", media.string()});
            log = logHead(1, ip_, media.string(), out(), "LF 6200") +
                  "MEDIADRV FileDataFolderPath: " + media.string() + " \n";
        } else {
            args.insert(args.begin(), c.flag);
            log = logHead(c.command, ip_, "", out(), "LF 6200");
        }
        const ProcessResult result = run(args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(readWholeFile(c.command == 1 ? media / "logfile.txt" : work_ / "bin/logfile.txt"),
                  log + kConnected + c.logTail + "Reason: " + kRefused + " \n");
        EXPECT_NE(result.err.find("mediaprobe: " + kRefused + "\n"), std::string::npos);
        EXPECT_FALSE(fs::exists(out()));
    }
}

const std::string kNotXml =
    "Invalid xml response format \n"
    "Reason: the printer's profile answer is not a readable XML document \n";

TEST_F(Mediaprobe, ProfileAnswersThatCarryNoProfile) {
    struct Case {
        std::vector<std::string> printer;
        std::string logTail;
    };
    const Case cases[] = {
        {{"--outcome", "MEDIA NOT FOUND"},
         "GET-PROFILE-RESPONSE MEDIA NOT FOUND :\n"
         "Reason: the printer has no such profile (outcome \"MEDIA NOT FOUND\") \n"},
        {{"--no-profile-contents"},
         "Invalid xml response \nReason: the printer's profile answer carries no profile \n"},
        {{"--malformed-xml"}, kNotXml},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logTail);
        startPrinter(c.printer);
        const ProcessResult result = run({"-getprofile", "-ip", ip_, "-o", out(), "-p", "LF 7100"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(programLog(), logHead(8, ip_, "", out(), "LF 7100") + kConnected + c.logTail);
        EXPECT_FALSE(fs::exists(out()));
    }
}

// Hostile or broken printers: each gives the failure message and exit code 1,
// and nothing is written. The answers that never end (stalling, trickling)
// end only through the one-second request time-out; were it not kept, the run
// would outlast the test's TIMEOUT.
TEST_F(Mediaprobe, HostileAnswersFailWithinTheTimeOut) {
    const std::string bomb = [] {
        std::string text = "<?xml version=\"1.0\"?><!DOCTYPE b [<!ENTITY a \"" +
                           std::string(4000, 'A') +
                           "\">]><SOAP-ENV:Envelope><SOAP-ENV:Body>"
                           "<GET-PROFILE-RESPONSE outcome=\"OK\"><ProfileContents>";
        for (int i = 0; i < 200000; ++i) {
            text += "&a;";
        }
        return text +
               "</ProfileContents></GET-PROFILE-RESPONSE></SOAP-ENV:Body>"
               "</SOAP-ENV:Envelope>";
    }();
    writeFile(sim_ / "bomb.xml", bomb);
    writeFile(sim_ / "external.xml",
              "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
              "<SOAP-ENV:Envelope><SOAP-ENV:Body><GET-PROFILE-RESPONSE outcome=\"OK\">"
              "<ProfileContents>&e;</ProfileContents></GET-PROFILE-RESPONSE></SOAP-ENV:Body>"
              "</SOAP-ENV:Envelope>");
    writeFile(sim_ / "short-length.http",
              "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n" + std::string(5000, 'x'));
    writeFile(sim_ / "long-length.http",
              "HTTP/1.1 200 OK\r\nContent-Length: 9000\r\n\r\n" + std::string(5000, 'x'));
    std::string garbage;
    for (int i = 0; i < 3000; ++i) {
        garbage += static_cast<char>((i * 7919) % 256);
    }
    writeFile(sim_ / "garbage.bin", garbage);

    struct Case {
        const char* name;
        std::vector<std::string> printer;
        const char* flag;
        std::string logTail;
    };
    const std::string sim = sim_.string();
    const std::string kCutOff =
        "Reason: the printer closed the connection before its answer was complete \n";
    const Case cases[] = {
        {"entity bomb", {"--answer-body", sim + "/bomb.xml"}, "-getprofile", kNotXml},
        {"external entity", {"--answer-body", sim + "/external.xml"}, "-getprofile", kNotXml},
        {"100 MB answer", {"--huge-answer"}, "-getprofile",
         "getIccProfile failed \nReason: the printer's answer is larger than 16 MiB \n"},
        {"100 MB media counter", {"--huge-answer"}, "-getmediainfocount",
         "getMediaInformationCounter failed \n"
         "Reason: the printer's answer is larger than 16 MiB \n"},
        {"length shorter than the answer",
         {"--raw-answer", sim + "/short-length.http"},
         "-getprofile",
         "getIccProfile failed \nReason: the printer's answer is not valid HTTP \n"},
        {"length longer than the answer",
         {"--raw-answer", sim + "/long-length.http"},
         "-getfoldercap",
         "getFolderCapability failed \n" + kCutOff},
        {"binary garbage",
         {"--raw-answer", sim + "/garbage.bin"},
         "-getstatus",
         "getPrinterStatus failed \n" + kCutOff},
        {"reset mid-answer", {"--reset-after", "60"}, "-getprofile",
         "getIccProfile failed \n"
         "Reason: receiving from the printer failed: Connection reset by peer \n"},
        {"stalls half-way", {"--stall"}, "-getprofile",
         "getIccProfile failed \nReason: the printer did not answer within 1 s \n"},
        {"trickles past the time-out",
         {"--piece-bytes", "1", "--piece-delay-ms", "300"},
         "-getprofile",
         "getIccProfile failed \nReason: the printer did not finish its answer within 1 s \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startPrinter(c.printer);
        const ProcessResult result =
            run({c.flag, "-ip", ip_, "-o", out(), "-p", "LF 2500"}, {"UNILIB_TIMEOUT_SECONDS=1"});
        EXPECT_EQ(result.exitCode, 1);
        const int command = std::string(c.flag) == "-getprofile"          ? 8
                            : std::string(c.flag) == "-getmediainfocount" ? 7
                            : std::string(c.flag) == "-getfoldercap"      ? 5
                                                                          : 3;
        EXPECT_EQ(programLog(),
                  logHead(command, ip_, "", out(), "LF 2500") + kConnected + c.logTail);
        EXPECT_EQ(tree(work_), (std::set<std::string>{"bin", "bin/mediaprobe", "bin/logfile.txt"}));
    }
}

}  // namespace
