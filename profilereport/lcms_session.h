// An lcms2 context of one report, collecting lcms2's complaints for our messages.
#pragma once

#include <lcms2.h>

#include <memory>
#include <string>

namespace profilereport {

// An lcms2 context of its own for one report, so that lcms2's complaints
// (a corrupt tag, a chart that does not parse) reach our messages instead of
// being lost, without a process-wide handler.
class LcmsSession {
  public:
    LcmsSession();
    ~LcmsSession();
    LcmsSession(const LcmsSession&) = delete;
    LcmsSession& operator=(const LcmsSession&) = delete;

    bool valid() const { return context_ != nullptr; }
    cmsContext context() const { return context_; }
    // The last complaint since the previous call, then forgotten.
    std::string takeLastError();

  private:
    static void record(cmsContext context, cmsUInt32Number code, const char* text);

    cmsContext context_ = nullptr;
    std::string lastError_;
};

}  // namespace profilereport
