// The progress line on a terminal: shown on standard error once a batch has run for about a
// second, rewritten in place as files are done, erased at the end.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tersanova::cli {

class Progress {
  public:
    using Clock = std::chrono::steady_clock;

    // enabled: standard error is a terminal and the report is wanted. escapes: the terminal takes
    // the escape that clears a line; without it the line is cleared by writing spaces over it.
    Progress(int fd, bool enabled, bool escapes, Clock::time_point start = Clock::now());

    // Called before each file; done files of total.
    void Update(std::size_t done, std::size_t total, Clock::time_point now = Clock::now());

    // Removes the line, if one is shown; called before any other text goes to the terminal.
    void Erase();

    // True when the terminal named by TERM takes escape sequences: TERM set, and not "dumb".
    static bool TerminalTakesEscapes(const char* term);

    // The text of the line (without the return that starts it).
    static std::string LineText(std::size_t done, std::size_t total);

    static constexpr std::chrono::milliseconds kDelay{1000};
    static constexpr std::chrono::milliseconds kInterval{100};

  private:
    int fd_;
    bool enabled_;
    bool escapes_;
    bool shown_ = false;
    std::size_t shown_length_ = 0;  // of the line on the terminal
    Clock::time_point start_;
    Clock::time_point last_{};
};

}  // namespace tersanova::cli
