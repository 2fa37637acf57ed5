#pragma once

#include <string>

class ProfileJob;

// The intermediate files of a job: folder, base name and a fixed suffix.
std::string stage1ProfilePath(const ProfileJob& job);
std::string separationFilePath(const ProfileJob& job);
std::string stage2ProfilePath(const ProfileJob& job);
std::string gamutFilePath(const ProfileJob& job);
std::string finalProfilePath(const ProfileJob& job);
