#pragma once

// What the end-to-end tests of mediaprobe share, whichever printer answers.

#include <filesystem>
#include <set>
#include <string>

#include "whole_file.h"

inline const std::string kRgbProfile = "/usr/share/color/icc/ghostscript/srgb.icc";
inline const std::string kCmykProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
// The log lines of every run that reached the printer library's context.
inline const std::string kConnected = "WinSock OK\nUniLib Version: 1.0.0 \nContext Created \n";

void writeFile(const std::filesystem::path& path, const std::string& bytes);
// Every file and folder below `folder`, relative to it.
std::set<std::string> tree(const std::filesystem::path& folder);
// The lines every run logs first.
std::string logHead(int command, const std::string& ip, const std::string& folder,
                    const std::string& output, const std::string& model = "LF 2500");
