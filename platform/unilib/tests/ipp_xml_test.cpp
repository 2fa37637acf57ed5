#include "unilib/ipp_xml.h"

#include <gtest/gtest.h>

#include <string>

#include "ipp_test_messages.h"

namespace {

// What a printer's answer decodes to, with every kind of value.
unilib::IppMessage answerWithEveryType() {
    const std::string bytes = ipptest::answer(IPP_STATUS_OK_IGNORED_OR_SUBSTITUTED, 7, [](ipp_t* m) {
        ippAddInteger(m, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_STOPPED);
        const char* reasons[] = {"media-empty-error", "marker-supply-low-warning"};
        ippAddStrings(m, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", 2, nullptr,
                      reasons);
        ippAddString(m, IPP_TAG_PRINTER, IPP_TAG_TEXTLANG, "printer-state-message", "de",
                     "Rolle <leer> & \"ersetzen\"");
        ippAddBoolean(m, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 0);
        ippAddInteger(m, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "printer-config-change-time", -3);
        ipp_uchar_t date[11] = {0x07, 0xea, 12, 16, 11, 31, 40, 0, '-', 5, 30};
        ippAddDate(m, IPP_TAG_PRINTER, "printer-config-change-date-time", date);
        ippAddRange(m, IPP_TAG_PRINTER, "copies-supported", 1, 999);
        ippAddResolution(m, IPP_TAG_PRINTER, "printer-resolution-default", IPP_RES_PER_INCH, 600,
                         300);
        ippAddOctetString(m, IPP_TAG_PRINTER, "printer-supply", "level=80;", 9);
        ippAddOctetString(m, IPP_TAG_PRINTER, "printer-supply", "\x00\xff\x01", 3);
        ippAddOutOfBand(m, IPP_TAG_PRINTER, IPP_TAG_NOVALUE, "printer-dns-sd-name");
        unilib::IppMessage size(ippNew());
        ippAddInteger(size.get(), IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", 91440);
        ippAddRange(size.get(), IPP_TAG_ZERO, "y-dimension", 25400, 4572000);
        unilib::IppMessage media(ippNew());
        ippAddString(media.get(), IPP_TAG_ZERO, IPP_TAG_KEYWORD, "media-key", nullptr,
                     "roll_current_36x1800in");
        ippAddCollection(media.get(), IPP_TAG_ZERO, "media-size", size.get());
        ippAddCollection(m, IPP_TAG_PRINTER, "media-col-ready", media.get());
        ippAddSeparator(m);
        ippAddString(m, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr,
                     "ipp://localhost/ipp/print");
        ippAddString(m, IPP_TAG_UNSUPPORTED_GROUP, IPP_TAG_KEYWORD, "marker-colors", nullptr,
                     "\xc3\x28");
    });
    return ipptest::decode(bytes);
}

TEST(IppXml, EveryValueTypeIsKeptAndCollectionsNest) {
    unilib::IppMessage answer = answerWithEveryType();
    ASSERT_TRUE(answer);
    std::string xml;
    ASSERT_EQ(unilib::renderIppXml(answer.get(), IPP_OP_GET_PRINTER_ATTRIBUTES, 1 << 20, xml),
              unilib::IppXmlResult::Ok);
    EXPECT_EQ(xml,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<ipp-response operation=\"Get-Printer-Attributes\" version=\"2.0\" "
              "status=\"successful-ok-ignored-or-substituted-attributes\" status-code=\"0x0001\" "
              "request-id=\"7\">\n"
              "  <operation-attributes>\n"
              "    <attributes-charset type=\"charset\">utf-8</attributes-charset>\n"
              "    <attributes-natural-language type=\"naturalLanguage\">en"
              "</attributes-natural-language>\n"
              "  </operation-attributes>\n"
              "  <printer-attributes>\n"
              "    <printer-state type=\"enum\" value=\"5\">stopped</printer-state>\n"
              "    <printer-state-reasons type=\"keyword\">media-empty-error"
              "</printer-state-reasons>\n"
              "    <printer-state-reasons type=\"keyword\">marker-supply-low-warning"
              "</printer-state-reasons>\n"
              "    <printer-state-message type=\"textWithLanguage\" lang=\"de\">Rolle &lt;leer&gt; "
              "&amp; &quot;ersetzen&quot;</printer-state-message>\n"
              "    <printer-is-accepting-jobs type=\"boolean\">false</printer-is-accepting-jobs>\n"
              "    <printer-config-change-time type=\"integer\">-3</printer-config-change-time>\n"
              "    <printer-config-change-date-time type=\"dateTime\">2026-12-16T11:31:40-05:30"
              "</printer-config-change-date-time>\n"
              "    <copies-supported type=\"rangeOfInteger\">1-999</copies-supported>\n"
              "    <printer-resolution-default type=\"resolution\">600x300dpi"
              "</printer-resolution-default>\n"
              "    <printer-supply type=\"octetString\">level=80;</printer-supply>\n"
              "    <printer-supply type=\"octetString\" encoding=\"base64\">AP8B</printer-supply>\n"
              "    <printer-dns-sd-name type=\"no-value\"/>\n"
              "    <media-col-ready type=\"collection\">\n"
              "      <media-key type=\"keyword\">roll_current_36x1800in</media-key>\n"
              "      <media-size type=\"collection\">\n"
              "        <x-dimension type=\"integer\">91440</x-dimension>\n"
              "        <y-dimension type=\"rangeOfInteger\">25400-4572000</y-dimension>\n"
              "      </media-size>\n"
              "    </media-col-ready>\n"
              "  </printer-attributes>\n"
              "  <printer-attributes>\n"
              "    <printer-uri-supported type=\"uri\">ipp://localhost/ipp/print"
              "</printer-uri-supported>\n"
              "  </printer-attributes>\n"
              "  <unsupported-attributes>\n"
              "    <marker-colors type=\"keyword\" encoding=\"base64\">wyg=</marker-colors>\n"
              "  </unsupported-attributes>\n"
              "</ipp-response>\n");
}

TEST(IppXml, NamesThatCannotBeElementsAndOversizedDocumentsAreRefused) {
    for (const char* name : {"1st", "a b", "x<y", "ns:name"}) {
        const std::string bytes = ipptest::answer(IPP_STATUS_OK, 1, [name](ipp_t* m) {
            ippAddInteger(m, IPP_TAG_PRINTER, IPP_TAG_INTEGER, name, 1);
        });
        unilib::IppMessage answer = ipptest::decode(bytes);
        ASSERT_TRUE(answer) << name;
        std::string xml;
        EXPECT_EQ(unilib::renderIppXml(answer.get(), IPP_OP_GET_PRINTER_ATTRIBUTES, 1 << 20, xml),
                  unilib::IppXmlResult::Malformed)
            << name;
    }
    unilib::IppMessage answer = answerWithEveryType();
    std::string xml;
    EXPECT_EQ(unilib::renderIppXml(answer.get(), IPP_OP_GET_PRINTER_ATTRIBUTES, 500, xml),
              unilib::IppXmlResult::TooLarge);

    // Collections 16 deep are rendered, 17 deep are not.
    for (const int depth : {16, 17}) {
        unilib::IppMessage inner(ippNew());
        ippAddInteger(inner.get(), IPP_TAG_ZERO, IPP_TAG_INTEGER, "x", 1);
        for (int level = 1; level < depth; ++level) {
            unilib::IppMessage outer(ippNew());
            ippAddCollection(outer.get(), IPP_TAG_ZERO, "c", inner.get());
            inner = std::move(outer);
        }
        unilib::IppMessage nested(ippNew());
        ippAddCollection(nested.get(), IPP_TAG_PRINTER, "c", inner.get());
        EXPECT_EQ(unilib::renderIppXml(nested.get(), IPP_OP_GET_PRINTER_ATTRIBUTES, 1 << 20, xml),
                  depth == 16 ? unilib::IppXmlResult::Ok : unilib::IppXmlResult::Malformed)
            << depth;
    }
}

}  // namespace
