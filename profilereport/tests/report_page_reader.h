#pragma once

#include <string>
#include <vector>

// A written report read back the way any XML tool would read it.
class ReportPageReader {
  public:
    explicit ReportPageReader(const std::string& page);
    ~ReportPageReader();
    ReportPageReader(const ReportPageReader&) = delete;
    ReportPageReader& operator=(const ReportPageReader&) = delete;

    bool wellFormed() const { return document_ != nullptr; }
    const std::string& parseError() const { return parseError_; }

    // The data-value of the element whose data-stat is `key`; NaN if none.
    double value(const std::string& key) const;
    // The text shown in that element.
    std::string shown(const std::string& key) const;
    // Text content of every node an XPath expression selects.
    std::vector<std::string> select(const std::string& xpath) const;

  private:
    void* document_ = nullptr;  // xmlDocPtr
    std::string parseError_;
};
