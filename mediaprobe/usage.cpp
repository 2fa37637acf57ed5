// The usage text, on invalid parameters and for --help.
#include "usage.h"

#include <QtGlobal>
#include <cstdio>

namespace mediaprobe {

namespace {

const char* const kLines[] = {
    "mediaprobe usage:",
    "1) prepare to print command",
    "-prepare",
    "-ip ipaddr",
    "-p printer model \n",
    "2) media file update",
    "-ip ipaddr",
    "-o outputfile",
    "-m mediafile path",
    "-p printer model \n",
    "3) getstatus",
    "-getstatus",
    "-ip ipaddr",
    "-o outputfile",
    "-p printer model \n",
    "4) getdaversion",
    "-getdaversion",
    "-ip ipaddr",
    "-o outputfile",
    "-p printer model \n",
    "5) get Folder capability",
    "-getfoldercap",
    "-ip ipaddr",
    "-o outputfile",
    "-l language",
    "-p printer model \n",
    "6) get media information",
    "-getmediainfo",
    "-ip ipaddr",
    "-o outputfile",
    "-l language",
    "-p printer model \n",
    "6) get media information counter",
    "-getmediainfocount",
    "-ip ipaddr",
    "-o outputfile",
    "-p printer model \n",
    "6) get profile",
    "-getprofile",
    "-ip ipaddr",
    "-o outputfile",
    "-k mediakey",
    "-l language",
    "-a paper mode",
    "-p printer model \n",
    "7) wake printer",
    "-wake",
    "-ip ipaddr",
    "-p printer model \n",
    "- supported models: ",
    " LF 2500",
    " LF 2500 42in",
    " LF 2500 60in",
    " LF 2600 61in",
    " LF 6200",
    " LF 6200 42in",
    " LF 6200 60in",
    " LF 7100",
    " LF 7100 Monochrome",
    " LF 7100ps",
    " TD 520 24in",
    " TD 520 36in",
    " TD 920",
    " TD 920ps",
    " TD 1500",
    " TD 1500ps",
    " FB 500",
    " FB 700",
    " LX 310",
    " LX 330",
    " LX 360",
    " LX 3000 \n",
    " Supported Language:",
    " de-DE",
    " en-US",
    " es-ES",
    " ca-ES",
    " fr-FR",
    " it-IT",
    " ja-JA \n",
};

// For a user who asked: how to reach IPP printers.
const char* const kHelpLines[] = {
    "",
    "IPP printers: -ip ipp://HOST[:PORT][/PATH] or -ip ipps://HOST[:PORT][/PATH] (TLS)",
    "  (port 631 and path /ipp/print when left out; HOST a name, a.b.c.d or [IPv6]).",
    "  mediaprobe -getstatus -ip ipp://printer.local/ipp/print -o status.xml -p \"LF 2500\"",
    "  mediaprobe -getprofile -ip ipps://192.168.10.20 -o printer.icc -k M001 -a P1 -p \"LF 2500\"",
    "  mediaprobe -getmediainfo -ip ipp://[fd00::20]:631/printers/wide -o media.xml -p \"LF 2500\"",
    "A printer's TLS certificate is trusted on first use and remembered in",
    "  ~/.config/inkharbor/printer-certificates; a changed certificate is refused",
    "  with both fingerprints. To accept the new one on purpose:",
    "  mediaprobe --trust-certificate ipps://HOST[:PORT] SHA256-FINGERPRINT",
    "mediaprobe --version",
};

}  // namespace

void printUsage() {
    for (const char* line : kLines) {
        qDebug("%s", line);
    }
}

void printHelp() {
    for (const char* line : kLines) {
        std::printf("%s\n", line);
    }
    for (const char* line : kHelpLines) {
        std::printf("%s\n", line);
    }
}

}  // namespace mediaprobe
