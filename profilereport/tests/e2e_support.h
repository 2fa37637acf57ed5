#pragma once

#include <string>
#include <vector>

#include "child_process.h"
#include "temp_folder.h"

// The chart folder of the Debian package icc-profiles-free.
inline const std::string kIccFolder = "/usr/share/color/icc/";

std::string sourcePath(const std::string& relative);

// Runs the real gamutforge, one stage, on `chartFolder` + `chartName`, with
// every output in `folder` under `profileName` (the final profile of stage
// 123 is `folder` / `profileName`, the stage-1 profile `profileName` +
// ".001.icm"). `extraJobLines` are added to the job. True when it succeeded.
bool runGamutforge(const TempFolder& folder, int stage, const std::string& chartFolder,
                   const std::string& chartName, const std::string& profileName,
                   const std::string& extraJobLines = "");

// Runs the real profilereport.
ProcessResult runReport(const TempFolder& folder, const std::vector<std::string>& arguments);

// The same under an address-space limit of 512 MiB, where the build allows
// one (not under the sanitizers, which reserve terabytes of shadow memory).
ProcessResult runReportLimited(const TempFolder& folder, const std::vector<std::string>& arguments);
