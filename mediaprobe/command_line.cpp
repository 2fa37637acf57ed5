// The command line parsed into options and one action, and the language normalised.
#include "command_line.h"

#include <array>

namespace mediaprobe {

namespace {

struct ActionRule {
    int minimumWords;
    bool needsOutput;
};

// Indexed by action code; every action needs -ip and -p.
constexpr std::array<ActionRule, 9> kRules = {{
    {9, true},   // media file update (also needs -m)
    {3, false},  // -prepare
    {8, true},   // -getstatus
    {8, true},   // -getdatversion
    {8, true},   // -getfoldercap
    {4, true},   // -getmediainfo
    {4, true},   // -getmediainfocount
    {6, true},   // -getprofile
    {3, false},  // -wake
}};

const QStringList kActionFlags = {
    QString(),       "-prepare",           "-getstatus",  "-getdatversion", "-getfoldercap",
    "-getmediainfo", "-getmediainfocount", "-getprofile", "-wake",
};

QString* optionTarget(CommandLine& line, const QString& word) {
    if (word == "-ip")
        return &line.ip;
    if (word == "-o")
        return &line.output;
    if (word == "-m")
        return &line.mediaFolder;
    if (word == "-p")
        return &line.model;
    if (word == "-k")
        return &line.mediaKey;
    if (word == "-a")
        return &line.paperMode;
    if (word == "-l")
        return &line.language;
    return nullptr;
}

}  // namespace

CommandLine parseCommandLine(const QStringList& words) {
    CommandLine line;
    for (int i = 1; i < words.size(); ++i) {
        const QString& word = words[i];
        if (QString* target = optionTarget(line, word)) {
            if (i + 1 < words.size()) {
                *target = words[++i];
            }
            continue;
        }
        const int action = kActionFlags.indexOf(word, 1);
        if (action > 0) {
            line.action = action;
        }
    }

    const ActionRule& rule = kRules[static_cast<std::size_t>(line.action)];
    line.invalid = words.size() < rule.minimumWords || line.ip.isEmpty() || line.model.isEmpty() ||
                   (rule.needsOutput && line.output.isEmpty()) ||
                   (line.action == kMediaFileUpdate && line.mediaFolder.isEmpty());
    return line;
}

QString normalisedLanguage(const QString& language) {
    static const QStringList kLanguages = {"en-US", "de-DE", "es-ES", "ca-ES",
                                           "fr-FR", "it-IT", "ja-JA"};
    return kLanguages.contains(language) ? language : QStringLiteral("en-US");
}

}  // namespace mediaprobe
