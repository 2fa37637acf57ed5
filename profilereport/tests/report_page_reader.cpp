#include "report_page_reader.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <cmath>
#include <cstdlib>
#include <limits>

ReportPageReader::ReportPageReader(const std::string& page) {
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr) {
        parseError_ = "no parser";
        return;
    }
    xmlDocPtr doc =
        xmlCtxtReadMemory(context, page.data(), static_cast<int>(page.size()), "report.html",
                          "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr || !context->wellFormed) {
        const xmlError* e = xmlCtxtGetLastError(context);
        parseError_ = e != nullptr && e->message != nullptr
                          ? "line " + std::to_string(e->line) + ": " + e->message
                          : "not well-formed";
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    xmlFreeParserCtxt(context);
    document_ = doc;
}

ReportPageReader::~ReportPageReader() {
    xmlFreeDoc(static_cast<xmlDocPtr>(document_));
}

std::vector<std::string> ReportPageReader::select(const std::string& xpath) const {
    std::vector<std::string> texts;
    if (document_ == nullptr) {
        return texts;
    }
    xmlXPathContextPtr context = xmlXPathNewContext(static_cast<xmlDocPtr>(document_));
    xmlXPathObjectPtr result =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), context);
    if (result != nullptr && result->nodesetval != nullptr) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlChar* text = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
            texts.emplace_back(text == nullptr ? "" : reinterpret_cast<const char*>(text));
            xmlFree(text);
        }
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return texts;
}

double ReportPageReader::value(const std::string& key) const {
    const std::vector<std::string> values = select("//*[@data-stat='" + key + "']/@data-value");
    return values.size() == 1 ? std::strtod(values[0].c_str(), nullptr)
                              : std::numeric_limits<double>::quiet_NaN();
}

std::string ReportPageReader::shown(const std::string& key) const {
    const std::vector<std::string> texts = select("//*[@data-stat='" + key + "']");
    return texts.size() == 1 ? texts[0] : std::string("(missing ") + key + ")";
}
