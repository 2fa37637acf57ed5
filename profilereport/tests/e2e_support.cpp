#include "e2e_support.h"

#include <cstdlib>

std::string sourcePath(const std::string& relative) {
    const char* root = std::getenv("INKHARBOR_SOURCE_DIR");
    return std::string(root == nullptr ? "." : root) + "/" + relative;
}

bool runGamutforge(const TempFolder& folder, int stage, const std::string& chartFolder,
                   const std::string& chartName, const std::string& profileName,
                   const std::string& extraJobLines) {
    const std::string dir = folder.dir().string() + "/";
    const std::string job = profileName + ".job";
    folder.write(job, "STAGE=" + std::to_string(stage) + "\nINPUT_PATH=" + chartFolder +
                          "\nINPUT_NAME=" + chartName + "\nOUTPUT_PATH=" + dir +
                          "\nOUTPUT_NAME=" + profileName + "\nTMP_PATH=" + dir +
                          "\nICC_PATH=" + dir + "\n" + extraJobLines);
    const ProcessResult r =
        runProcess(GAMUTFORGE_BIN, {folder.path(job)}, folder.dir().string(), {});
    return r.exitCode == 0;
}

ProcessResult runReport(const TempFolder& folder, const std::vector<std::string>& arguments) {
    return runProcess(PROFILEREPORT_BIN, arguments, folder.dir().string(), {});
}

ProcessResult runReportLimited(const TempFolder& folder,
                               const std::vector<std::string>& arguments) {
#ifdef PROFILEREPORT_SANITIZED
    return runReport(folder, arguments);
#else
    std::vector<std::string> args{"-c", "ulimit -v 524288 && exec \"$0\" \"$@\"",
                                  PROFILEREPORT_BIN};
    args.insert(args.end(), arguments.begin(), arguments.end());
    return runProcess("/bin/sh", args, folder.dir().string(), {});
#endif
}
