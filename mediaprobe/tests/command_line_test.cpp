#include "command_line.h"

#include <gtest/gtest.h>

namespace {

using mediaprobe::CommandLine;

CommandLine parse(const QString& words) {
    QStringList list = words.split(' ', Qt::SkipEmptyParts);
    list.prepend("mediaprobe");
    return mediaprobe::parseCommandLine(list);
}

TEST(CommandLine, ActionsAndTheirRequirements) {
    struct Case {
        const char* words;
        int action;
        bool invalid;
    };
    const Case cases[] = {
        {"", mediaprobe::kMediaFileUpdate, true},
        {"-ip 1.2.3.4 -o out -m dir -p LF", mediaprobe::kMediaFileUpdate, false},
        {"-ip 1.2.3.4 -o out -p LF -k x", mediaprobe::kMediaFileUpdate, true},  // no -m
        {"-getdaversion -ip 1.2.3.4 -o out -m dir -p LF", mediaprobe::kMediaFileUpdate, false},
        {"-prepare -ip 1.2.3.4 -p LF", mediaprobe::kPrepare, false},
        {"-wake -ip 1.2.3.4", mediaprobe::kWake, true},
        {"-wake -ip 1.2.3.4 -p", mediaprobe::kWake, true},  // option as last word
        {"-wake -ip 1.2.3.4 -p LF", mediaprobe::kWake, false},
        {"-getstatus -ip 1.2.3.4 -o out -p LF", mediaprobe::kGetStatus, false},
        {"-getstatus -ip 1.2.3.4 -p LF x y", mediaprobe::kGetStatus, true},  // no -o
        {"-getdatversion -ip 1.2.3.4 -o o -p", mediaprobe::kGetDatVersion, true},
        {"-getfoldercap -ip 1.2.3.4 -o o -p LF", mediaprobe::kGetFolderCapability, false},
        {"-getmediainfo -ip 1.2.3.4 -o o -p LF", mediaprobe::kGetMediaInformation, false},
        {"-getmediainfocount -ip 1.2.3.4 -o o -p LF", mediaprobe::kGetMediaInformationCounter,
         false},
        {"-getprofile -ip 1.2.3.4 -o o -p LF", mediaprobe::kGetProfile, false},
        {"-wake -getprofile -ip 1.2.3.4 -o o -p LF", mediaprobe::kGetProfile, false},
        {"-GETSTATUS -ip 1.2.3.4 -o o -p LF", mediaprobe::kMediaFileUpdate, true},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.words);
        EXPECT_EQ(line.action, c.action) << c.words;
        EXPECT_EQ(line.invalid, c.invalid) << c.words;
    }
}

TEST(CommandLine, OptionValuesLastOneWinsAndOthersAreSkipped) {
    const CommandLine line =
        parse("stray -ip 1.1.1.1 -ip 2.2.2.2 -o out -p LF -k key -a mode -l fr-FR -m dir -l");
    EXPECT_EQ(line.ip, "2.2.2.2");
    EXPECT_EQ(line.output, "out");
    EXPECT_EQ(line.model, "LF");
    EXPECT_EQ(line.mediaKey, "key");
    EXPECT_EQ(line.paperMode, "mode");
    EXPECT_EQ(line.language, "fr-FR");
    EXPECT_EQ(line.mediaFolder, "dir");
}

TEST(CommandLine, OptionTakesTheNextWordEvenWhenItLooksLikeAFlag) {
    const CommandLine line = parse("-p -wake -ip 1.2.3.4 -o x");
    EXPECT_EQ(line.model, "-wake");
    EXPECT_EQ(line.action, mediaprobe::kMediaFileUpdate);
}

TEST(CommandLine, LanguageOutsideTheListIsEnUs) {
    for (const char* known : {"en-US", "de-DE", "es-ES", "ca-ES", "fr-FR", "it-IT", "ja-JA"}) {
        EXPECT_EQ(mediaprobe::normalisedLanguage(known), known);
    }
    for (const char* unknown : {"", "ja-JP", "de-de", "en-US ", "xx"}) {
        EXPECT_EQ(mediaprobe::normalisedLanguage(unknown), "en-US") << unknown;
    }
}

}  // namespace
