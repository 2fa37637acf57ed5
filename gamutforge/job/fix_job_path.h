#pragma once

#include <string>

// The calling application passes a path with spaces as one argument by
// writing every space as ';'; this turns them back.
std::string fixJobPath(const char* path);
