// One run of profilereport, from the command line to the written page.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace profilereport {

// One run of profilereport: `arguments` without the program name. Writes the
// report, its path on `out`, messages on `err`; returns the exit status
// (0 written, 1 input refused or report not written, 2 usage).
int runProfileReport(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err);

}  // namespace profilereport
