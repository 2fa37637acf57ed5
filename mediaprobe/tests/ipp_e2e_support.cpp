// What the IPP end-to-end tests share: the wide-format printer's attributes,
// our documents read as ipptool lines, and test certificates.
#include "ipp_e2e_support.h"

#include <gtest/gtest.h>

#include <QString>
#include <QXmlStreamReader>
#include <filesystem>

#include "child_process.h"
#include "e2e_support.h"
#include "ipp_test_messages.h"

const std::vector<std::string> kStatusAttributes = {
    "printer-state", "printer-state-reasons", "printer-state-message", "printer-is-accepting-jobs",
    "printer-alert", "printer-alert-description", "media-ready", "media-col-ready",
    "printer-input-tray", "printer-supply", "marker-levels", "printer-supply-description",
    "marker-colors", "marker-high-levels", "marker-low-levels", "marker-names", "marker-types",
    "marker-message"};
const std::vector<std::string> kMediaAttributes = {"media-col-database", "media-supported",
                                                   "media-size-supported", "media-type-supported",
                                                   "media-source-supported"};
const std::vector<std::string> kCounterAttributes = {
    "printer-config-change-time", "printer-config-change-date-time", "media-col-ready"};

std::string printerAttributes(const std::string& profileBase) {
    const std::string& base = profileBase;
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
           "\"M002-P2\" MEMBER uri profile-url \"" + base + "/profiles/M002-P2.icc\"},{MEMBER name "
           "profile-name \"Baryt Qualit\xc3\xa4t\" MEMBER uri profile-url \"" + base +
           "/profiles/baryt.icc\"}\n";
}

namespace {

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

}  // namespace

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


LoopbackHttpServer::Handler profileFiles() {
    return [](const LoopbackHttpServer::Request& request, LoopbackHttpServer::Reply& reply) {
        const std::string line = request.head.substr(0, request.head.find("\r\n"));
        const std::string file = line == "GET /profiles/M001-P1.icc HTTP/1.1"   ? kRgbProfile
                                 : line == "GET /profiles/M002-P2.icc HTTP/1.1" ? kCmykProfile
                                 : line == "GET /profiles/baryt.icc HTTP/1.1"   ? kRgbProfile
                                                                                 : "";
        const std::string body = file.empty() ? "" : readWholeFile(file);
        // Chunked, as IPP servers send files.
        reply.send(file.empty() ? "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"
                                : ipptest::chunkedHttpAnswer(200, body, 1000));
    };
}

std::string makeCertificate(const std::string& folder) {
    std::filesystem::create_directories(folder);
    const std::string certificate = folder + "/localhost.crt";
    const ProcessResult made = runProcess(
        "/usr/bin/openssl",
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-subj", "/CN=localhost", "-days", "30", "-keyout", folder + "/localhost.key", "-out",
         certificate},
        folder, {});
    const ProcessResult shown = runProcess(
        "/usr/bin/openssl", {"x509", "-noout", "-fingerprint", "-sha256", "-in", certificate},
        folder, {});
    const std::size_t equals = shown.out.find('=');
    if (made.exitCode != 0 || shown.exitCode != 0 || equals == std::string::npos) {
        return {};
    }
    return shown.out.substr(equals + 1, shown.out.find('\n') - equals - 1);
}
