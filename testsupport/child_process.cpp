// Starting the programs under test as real processes and collecting what they print.
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "whole_file.h"

extern char** environ;

namespace {

// The test's environment without the variables that change what the programs
// print, and without those `extra` sets anew (the first of a name would win).
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> droppedNames = {"QT_MESSAGE_PATTERN=", "QT_LOGGING_RULES=",
                                             "UNILIB_TIMEOUT_SECONDS="};
    for (const std::string& entry : extra) {
        droppedNames.push_back(entry.substr(0, entry.find('=') + 1));
    }
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        bool dropped = false;
        for (const std::string& prefix : droppedNames) {
            dropped = dropped || std::strncmp(*entry, prefix.c_str(), prefix.size()) == 0;
        }
        if (!dropped) {
            environment.emplace_back(*entry);
        }
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

// In the child, before exec: ends it when the test process ends.
void endWithParent(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
        _exit(127);
    }
}

std::string temporaryFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "test-process-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    close(fd);
    return pattern;
}

}  // namespace

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& folder,
                         const std::vector<std::string>& extraEnvironment) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> environment = childEnvironment(extraEnvironment);
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> environmentPointers = pointers(environment);
    const std::string outPath = temporaryFile();
    const std::string errPath = temporaryFile();

    ProcessResult result;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        endWithParent(parent);
        const int out = open(outPath.c_str(), O_WRONLY | O_TRUNC);
        const int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // Nothing to read: a program that asks its input gets its end at once.
        const int nothing = open("/dev/null", O_RDONLY);
        if (nothing >= 0) {
            dup2(nothing, STDIN_FILENO);
        }
        if (!folder.empty() && chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        execve(program.c_str(), argvPointers.data(), environmentPointers.data());
        _exit(127);
    }
    int status = 0;
    pid_t waited = -1;
    do {
        waited = pid > 0 ? waitpid(pid, &status, 0) : -1;
    } while (waited < 0 && pid > 0 && errno == EINTR);
    if (waited == pid && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.out = readWholeFile(outPath);
    result.err = readWholeFile(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return result;
}

BackgroundProcess::BackgroundProcess(const std::string& program,
                                     const std::vector<std::string>& args) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> environment = childEnvironment({});
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> environmentPointers = pointers(environment);
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return;
    }
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        endWithParent(parent);
        dup2(pipeEnds[1], STDOUT_FILENO);
        execve(program.c_str(), argvPointers.data(), environmentPointers.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    output_ = pipeEnds[0];
}

BackgroundProcess::~BackgroundProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) {
        close(output_);
    }
}

std::string BackgroundProcess::firstLine() {
    std::string line;
    while (output_ >= 0) {
        char c = 0;
        const ssize_t got = read(output_, &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return {};
        }
        if (c == '\n') {
            return line;
        }
        line += c;
    }
    return {};
}
