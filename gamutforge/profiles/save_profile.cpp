#include "profiles/save_profile.h"

#include <unistd.h>

#include <cstdio>

bool saveProfile(cmsHPROFILE profile, const std::string& path) {
    const std::string temporary = path + ".part" + std::to_string(getpid());
    if (!cmsSaveProfileToFile(profile, temporary.c_str())) {
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
