#include "job/stage_files.h"

#include "job/profile_job.h"

std::string stage1ProfilePath(const ProfileJob& job) {
    return job.tmpPath + job.outputName + ".001.icm";
}

std::string separationFilePath(const ProfileJob& job) {
    return job.tmpPath + job.outputName + ".3x4.icm";
}

std::string stage2ProfilePath(const ProfileJob& job) {
    return job.tmpPath + job.outputName + ".002.icm";
}

std::string gamutFilePath(const ProfileJob& job) {
    return job.tmpPath + job.outputName + ".002.gmt";
}

std::string finalProfilePath(const ProfileJob& job) {
    return job.outputPath + job.outputName;
}
