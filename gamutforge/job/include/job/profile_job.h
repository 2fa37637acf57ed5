// One run of the program: the job file, read into its own record, and the stage it names.
#pragma once

#include <cstdint>
#include <string>

#include "job/job_file.h"
#include "job/result_codes.h"

namespace gamutforge {

// Constructing the job reads its job file, hands the stage it names to a
// StageRunner and prints the one result line; resultCode then gives the
// process exit status. Nothing is written when the job file is rejected.
class ProfileJob {
  public:
    explicit ProfileJob(const std::string& jobFilePath);
    ProfileJob(const ProfileJob&) = delete;
    ProfileJob& operator=(const ProfileJob&) = delete;

    int32_t resultCode() const { return outcome_.code(); }
    // The result line: "done." or the failure's text.
    const char* message() const { return outcome_.text(); }
    const JobOutcome& outcome() const { return outcome_; }
    const JobFile& jobFile() const { return file_; }

  private:
    JobFile file_;
    JobOutcome outcome_;
};

}  // namespace gamutforge
