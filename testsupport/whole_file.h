// readWholeFile: what the programs under test wrote, read back whole.
#pragma once

#include <string>

// The bytes of a file, or "" when it cannot be read: what the programs under
// test wrote, compared in full by the tests.
std::string readWholeFile(const std::string& path);
