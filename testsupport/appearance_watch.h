// Killing a program under test the moment a file appears in a folder.
#pragma once

#include <sys/types.h>

#include <string>

// Watches one folder for files being made, linked or renamed into it. Set up
// before the program starts, so that no event is missed.
class AppearanceWatch {
  public:
    explicit AppearanceWatch(const std::string& folder);
    ~AppearanceWatch();
    AppearanceWatch(const AppearanceWatch&) = delete;
    AppearanceWatch& operator=(const AppearanceWatch&) = delete;

    bool watching() const { return watch_ >= 0; }

    enum class Match { Prefix, Whole };

    // Sends SIGKILL to `pid` as soon as a file whose name begins with `name`
    // (or, with Match::Whole, is `name`) appears; false when the process
    // ended first. Waits on the events themselves, never on a clock.
    bool killWhenAppears(pid_t pid, const std::string& name, Match match = Match::Prefix) const;

  private:
    int inotify_ = -1;
    int watch_ = -1;
};
