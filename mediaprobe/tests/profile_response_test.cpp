#include "profile_response.h"

#include <gtest/gtest.h>

namespace {

using Kind = mediaprobe::ProfileResponse::Kind;

QByteArray envelope(const QByteArray& inner) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<SOAP-ENV:Body>" +
           inner + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

TEST(ProfileResponse, DecodesTheProfileWhateverTheLineBreaks) {
    const QByteArray profile("acsp\0\x01\x02\xff profile bytes", 21);
    const QByteArray base64 = profile.toBase64();
    QByteArray broken;
    for (int i = 0; i < base64.size(); i += 5) {
        broken += base64.mid(i, 5) + "\r\n";
    }
    for (const QByteArray& text : {base64, broken, " \n" + base64 + "\n "}) {
        const auto response = mediaprobe::decodeProfileResponse(
            envelope("<GET-PROFILE-RESPONSE outcome=\"OK\"><ProfileContents>" + text +
                     "</ProfileContents></GET-PROFILE-RESPONSE>"));
        ASSERT_EQ(response.kind, Kind::Profile) << text.constData();
        EXPECT_EQ(response.profile, profile);
    }
}

TEST(ProfileResponse, TellsWhatIsWrongWithTheAnswer) {
    struct Case {
        const char* name;
        QByteArray answer;
        Kind kind;
        const char* outcome;
    };
    const QByteArray contents = "<ProfileContents>QUJD</ProfileContents>";
    const Case cases[] = {
        {"other outcome",
         envelope("<GET-PROFILE-RESPONSE outcome=\"MEDIA_UNKNOWN\">" + contents +
                  "</GET-PROFILE-RESPONSE>"),
         Kind::NotOk, "MEDIA_UNKNOWN"},
        {"outcome in other case",
         envelope("<GET-PROFILE-RESPONSE outcome=\"ok\">" + contents + "</GET-PROFILE-RESPONSE>"),
         Kind::NotOk, "ok"},
        {"no outcome", envelope("<GET-PROFILE-RESPONSE>" + contents + "</GET-PROFILE-RESPONSE>"),
         Kind::NotOk, ""},
        {"no response element", envelope(contents), Kind::NotOk, ""},
        {"no contents", envelope("<GET-PROFILE-RESPONSE outcome=\"OK\"/>"), Kind::NoProfile, "OK"},
        {"empty contents",
         envelope("<GET-PROFILE-RESPONSE outcome=\"OK\"><ProfileContents/></GET-PROFILE-RESPONSE>"),
         Kind::NoProfile, "OK"},
        {"contents without any Base64",
         envelope("<GET-PROFILE-RESPONSE outcome=\"OK\"><ProfileContents>!!!!</ProfileContents>"
                  "</GET-PROFILE-RESPONSE>"),
         Kind::NoProfile, "OK"},
        {"other root",
         "<Envelope><SOAP-ENV:Body><GET-PROFILE-RESPONSE outcome=\"OK\">" + contents +
             "</GET-PROFILE-RESPONSE></SOAP-ENV:Body></Envelope>",
         Kind::NoProfile, ""},
        {"no body",
         "<SOAP-ENV:Envelope><GET-PROFILE-RESPONSE outcome=\"OK\">" + contents +
             "</GET-PROFILE-RESPONSE></SOAP-ENV:Envelope>",
         Kind::NoProfile, ""},
        {"not well formed", envelope("<GET-PROFILE-RESPONSE outcome=\"OK\">"), Kind::NotXml, ""},
        {"empty", "", Kind::NotXml, ""},
        {"binary", QByteArray("\x00\xff\xfe\x01garbage", 11), Kind::NotXml, ""},
    };
    for (const Case& c : cases) {
        const auto response = mediaprobe::decodeProfileResponse(c.answer);
        EXPECT_EQ(response.kind, c.kind) << c.name;
        EXPECT_EQ(response.outcome, QString(c.outcome)) << c.name;
        EXPECT_TRUE(response.profile.isEmpty()) << c.name;
    }
}

TEST(ProfileResponse, RefusesDocumentTypesAndFloods) {
    QByteArray bomb =
        "<?xml version=\"1.0\"?><!DOCTYPE b [<!ENTITY a \"" + QByteArray(4000, 'A') + "\">]>";
    const QByteArray references = QByteArray("&a;").repeated(100000);
    bomb += envelope("<GET-PROFILE-RESPONSE outcome=\"OK\"><ProfileContents>" + references +
                     "</ProfileContents></GET-PROFILE-RESPONSE>")
                .mid(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n").size());
    const QByteArray external =
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
        "<SOAP-ENV:Envelope><SOAP-ENV:Body><GET-PROFILE-RESPONSE outcome=\"OK\">"
        "<ProfileContents>&e;</ProfileContents></GET-PROFILE-RESPONSE></SOAP-ENV:Body>"
        "</SOAP-ENV:Envelope>";
    const QByteArray undeclared = envelope(
        "<GET-PROFILE-RESPONSE outcome=\"OK\"><ProfileContents>&e;</ProfileContents>"
        "</GET-PROFILE-RESPONSE>");
    const QByteArray flood =
        envelope("<GET-PROFILE-RESPONSE outcome=\"OK\"><ProfileContents>QUJD</ProfileContents>" +
                 QByteArray("<x/>").repeated(100000) + "</GET-PROFILE-RESPONSE>");
    for (const QByteArray& answer : {bomb, external, undeclared, flood}) {
        const auto response = mediaprobe::decodeProfileResponse(answer);
        EXPECT_EQ(response.kind, Kind::NotXml) << answer.left(80).constData();
        EXPECT_TRUE(response.profile.isEmpty());
    }
}

}  // namespace
