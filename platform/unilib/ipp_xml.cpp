// An IPP answer rendered as one XML document.
#include "unilib/ipp_xml.h"

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <string_view>

#include "base64/base64.h"
#include "unilib/xml_escape.h"

namespace unilib {

namespace {

// Collections nested deeper are refused: this keeps the rendering's own
// recursion bounded whatever libcups hands it.
constexpr int kMaxNesting = 16;
// Attributes of a group sit at this depth (indentation) in the document.
constexpr int kAttributeDepth = 2;
constexpr std::size_t kMaxNameBytes = 255;

bool isNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isXmlName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes || !isNameStart(name.front())) {
        return false;
    }
    for (const char c : name) {
        if (!isNameStart(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// Well-formed UTF-8 made only of characters XML 1.0 allows.
bool isXmlText(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        unsigned code = lead;
        if (lead >= 0xf0 && lead <= 0xf4) {
            extra = 3;
            code = lead & 0x07u;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            extra = 2;
            code = lead & 0x0fu;
        } else if (lead >= 0xc2 && lead <= 0xdf) {
            extra = 1;
            code = lead & 0x1fu;
        } else if (lead >= 0x80) {
            return false;
        }
        if (i + extra >= text.size()) {
            return false;  // cut off inside a character
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0u) != 0x80u) {
                return false;
            }
            code = (code << 6) | (next & 0x3fu);
        }
        const bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
        const bool allowed = code == 0x9 || code == 0xa || code == 0xd ||
                             (code >= 0x20 && code <= 0xd7ff) ||
                             (code >= 0xe000 && code <= 0xfffd) ||
                             (code >= 0x10000 && code <= 0x10ffff);
        if (overlong || !allowed) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

void appendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (const char* entity = xmlEscape(c)) {
            out += entity;
        } else {
            out += c;
        }
    }
}

class Renderer {
  public:
    Renderer(std::string& xml, std::size_t maxBytes) : xml_(xml), maxBytes_(maxBytes) {}

    IppXmlResult document(ipp_t* answer, ipp_op_t operation);

  private:
    // Every attribute of `message`, as elements at the given depth.
    bool attributes(ipp_t* message, int depth);
    bool attribute(ipp_attribute_t* attribute, int depth);
    void value(ipp_attribute_t* attribute, ipp_tag_t type, int index, std::string& attributes,
               std::string& content);
    void indent(int depth) { xml_.append(static_cast<std::size_t>(depth) * 2, ' '); }
    bool full() const { return xml_.size() > maxBytes_; }
    void openGroup(ipp_tag_t group);

    std::string& xml_;
    std::size_t maxBytes_;
    bool malformed_ = false;
    std::string groupName_;
};

std::string groupElementName(ipp_tag_t group) {
    std::string name = ippTagString(group);
    constexpr std::string_view kSuffix = "-tag";
    if (name.size() > kSuffix.size() && name.ends_with(kSuffix)) {
        name.resize(name.size() - kSuffix.size());
    }
    return isXmlName(name) ? name : std::string("attributes");
}

void Renderer::openGroup(ipp_tag_t group) {
    groupName_ = groupElementName(group);
    xml_ += "  <" + groupName_;
    if (groupName_ == "attributes") {
        char tag[16];
        std::snprintf(tag, sizeof tag, "0x%02x", static_cast<unsigned>(group) & 0xffu);
        xml_ += std::string(" tag=\"") + tag + '"';
    }
    xml_ += ">\n";
}

IppXmlResult Renderer::document(ipp_t* answer, ipp_op_t operation) {
    int minor = 0;
    const int major = ippGetVersion(answer, &minor);
    char status[16];
    std::snprintf(status, sizeof status, "0x%04x", static_cast<unsigned>(ippGetStatusCode(answer)));
    xml_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ipp-response operation=\"";
    appendEscaped(xml_, ippOpString(operation));
    xml_ += "\" version=\"" + std::to_string(major) + '.' + std::to_string(minor) + "\" status=\"";
    appendEscaped(xml_, ippErrorString(ippGetStatusCode(answer)));
    xml_ += std::string("\" status-code=\"") + status +
            "\" request-id=\"" + std::to_string(ippGetRequestId(answer)) + "\">\n";

    bool inGroup = false;
    ipp_tag_t group = IPP_TAG_ZERO;
    for (ipp_attribute_t* attr = ippFirstAttribute(answer); attr != nullptr;
         attr = ippNextAttribute(answer)) {
        const char* name = ippGetName(attr);
        if (name == nullptr || ippGetGroupTag(attr) != group) {
            // A separator, or the next group: each group is an element of its own.
            if (inGroup) {
                xml_ += "  </" + groupName_ + ">\n";
                inGroup = false;
            }
            group = IPP_TAG_ZERO;
            if (name == nullptr) {
                continue;
            }
            group = ippGetGroupTag(attr);
            openGroup(group);
            inGroup = true;
        }
        if (!attribute(attr, kAttributeDepth)) {
            return malformed_ ? IppXmlResult::Malformed : IppXmlResult::TooLarge;
        }
    }
    if (inGroup) {
        xml_ += "  </" + groupName_ + ">\n";
    }
    xml_ += "</ipp-response>\n";
    return full() ? IppXmlResult::TooLarge : IppXmlResult::Ok;
}

bool Renderer::attributes(ipp_t* message, int depth) {
    for (ipp_attribute_t* attr = ippFirstAttribute(message); attr != nullptr;
         attr = ippNextAttribute(message)) {
        if (!attribute(attr, depth)) {
            return false;
        }
    }
    return true;
}

bool Renderer::attribute(ipp_attribute_t* attr, int depth) {
    const char* name = ippGetName(attr);
    if (name == nullptr || !isXmlName(name) || depth - kAttributeDepth > kMaxNesting) {
        malformed_ = true;
        return false;
    }
    const ipp_tag_t type = ippGetValueTag(attr);
    const int count = ippGetCount(attr);
    for (int i = 0; i < count; ++i) {
        indent(depth);
        xml_ += '<';
        xml_ += name;
        xml_ += " type=\"";
        appendEscaped(xml_, ippTagString(type));
        xml_ += '"';
        if (type == IPP_TAG_BEGIN_COLLECTION) {
            ipp_t* members = ippGetCollection(attr, i);
            xml_ += ">\n";
            if (members != nullptr && !attributes(members, depth + 1)) {
                return false;
            }
            indent(depth);
        } else {
            std::string extra;
            std::string content;
            value(attr, type, i, extra, content);
            xml_ += extra;
            if (content.empty()) {
                xml_ += "/>\n";
                continue;
            }
            xml_ += '>';
            xml_ += content;
        }
        xml_ += "</";
        xml_ += name;
        xml_ += ">\n";
        if (full()) {
            return false;
        }
    }
    return !full();
}

void Renderer::value(ipp_attribute_t* attr, ipp_tag_t type, int index, std::string& extra,
                     std::string& content) {
    // Text content of one value, Base64 when it is not XML text.
    const auto text = [&](std::string_view bytes) {
        if (isXmlText(bytes)) {
            appendEscaped(content, bytes);
        } else {
            extra += " encoding=\"base64\"";
            content += encodeBase64(bytes);
        }
    };
    switch (type) {
        case IPP_TAG_INTEGER:
            content = std::to_string(ippGetInteger(attr, index));
            break;
        case IPP_TAG_ENUM: {
            const int number = ippGetInteger(attr, index);
            extra = " value=\"" + std::to_string(number) + '"';
            appendEscaped(content, ippEnumString(ippGetName(attr), number));
            break;
        }
        case IPP_TAG_BOOLEAN:
            content = ippGetBoolean(attr, index) ? "true" : "false";
            break;
        case IPP_TAG_RANGE: {
            int upper = 0;
            const int lower = ippGetRange(attr, index, &upper);
            content = std::to_string(lower) + '-' + std::to_string(upper);
            break;
        }
        case IPP_TAG_RESOLUTION: {
            int y = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            const int x = ippGetResolution(attr, index, &y, &units);
            // The units byte comes from the printer and may be outside the
            // enumeration, so it is read as the number it is.
            std::underlying_type_t<ipp_res_t> unit = 0;
            std::memcpy(&unit, &units, sizeof unit);
            content = std::to_string(x) + 'x' + std::to_string(y) +
                      (unit == IPP_RES_PER_INCH ? "dpi"
                       : unit == IPP_RES_PER_CM ? "dpcm"
                                                : "");
            break;
        }
        case IPP_TAG_DATE: {
            const ipp_uchar_t* date = ippGetDate(attr, index);
            if (date == nullptr) {
                break;
            }
            // The printer's own fields, as RFC 3339 text; zero offset as "Z".
            char formatted[48];
            const bool utc = date[9] == 0 && date[10] == 0;
            if (utc) {
                std::snprintf(formatted, sizeof formatted, "%04u-%02u-%02uT%02u:%02u:%02uZ",
                              date[0] << 8 | date[1], date[2], date[3], date[4], date[5],
                              date[6]);
            } else {
                std::snprintf(formatted, sizeof formatted,
                              "%04u-%02u-%02uT%02u:%02u:%02u%c%02u:%02u", date[0] << 8 | date[1],
                              date[2], date[3], date[4], date[5], date[6],
                              date[8] == '-' ? '-' : '+', date[9], date[10]);
            }
            content = formatted;
            break;
        }
        case IPP_TAG_STRING: {
            int length = 0;
            const void* bytes = ippGetOctetString(attr, index, &length);
            if (bytes != nullptr && length > 0) {
                text(std::string_view(static_cast<const char*>(bytes),
                                      static_cast<std::size_t>(length)));
            }
            break;
        }
        case IPP_TAG_TEXTLANG:
        case IPP_TAG_NAMELANG:
        case IPP_TAG_TEXT:
        case IPP_TAG_NAME:
        case IPP_TAG_KEYWORD:
        case IPP_TAG_URI:
        case IPP_TAG_URISCHEME:
        case IPP_TAG_CHARSET:
        case IPP_TAG_LANGUAGE:
        case IPP_TAG_MIMETYPE:
        case IPP_TAG_MEMBERNAME: {
            const char* language = nullptr;
            const char* string = ippGetString(attr, index, &language);
            if (language != nullptr && (type == IPP_TAG_TEXTLANG || type == IPP_TAG_NAMELANG)) {
                std::string lang;
                appendEscaped(lang, language);
                extra += isXmlText(language) ? " lang=\"" + lang + '"' : std::string();
            }
            if (string != nullptr) {
                text(string);
            }
            break;
        }
        default:
            // Out-of-band values (no-value, unknown, ...) and value types
            // libcups does not know: the type alone.
            break;
    }
}

}  // namespace

IppXmlResult renderIppXml(ipp_t* answer, ipp_op_t operation, std::size_t maxBytes,
                          std::string& xml) {
    xml.clear();
    if (answer == nullptr) {
        return IppXmlResult::Malformed;
    }
    try {
        Renderer renderer(xml, maxBytes);
        return renderer.document(answer, operation);
    } catch (...) {
        return IppXmlResult::TooLarge;
    }
}

}  // namespace unilib
