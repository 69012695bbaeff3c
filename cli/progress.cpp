#include "cli/progress.h"

#include <algorithm>
#include <string_view>

#include "cli/streams.h"
#include "system/exceptions.h"

namespace tersanova::cli {

namespace {

constexpr std::string_view kClearLine = "\r\x1b[K";

}  // namespace

Progress::Progress(int fd, bool enabled, bool escapes, Clock::time_point start)
    : fd_(fd), enabled_(enabled), escapes_(escapes), start_(start) {}

bool Progress::TerminalTakesEscapes(const char* term) {
    return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

std::string Progress::LineText(std::size_t done, std::size_t total) {
    const std::size_t percent = total == 0 ? 100 : done * 100 / total;
    return "tersanova-cli: " + std::to_string(done) + " of " + std::to_string(total) + " files (" +
           std::to_string(percent) + " %)";
}

void Progress::Update(std::size_t done, std::size_t total, Clock::time_point now) {
    if (!enabled_ || now - start_ < kDelay || (shown_ && now - last_ < kInterval)) {
        return;
    }
    last_ = now;
    const std::string text = LineText(done, total);
    std::string line;
    if (escapes_) {
        line = std::string(kClearLine) + text;
    } else {
        // Spaces over what a longer line before left.
        line = '\r' + text;
        line.resize(std::max(line.size(), shown_length_ + 1), ' ');
    }
    shown_ = true;
    shown_length_ = std::max(shown_length_, text.size());
    try {
        WriteAll(fd_, line);
    } catch (const Exception&) {
        enabled_ = false;  // a terminal that takes no progress line is not an error of the batch
    }
}

void Progress::Erase() {
    if (!shown_) {
        return;
    }
    shown_ = false;
    std::string clear(kClearLine);
    if (!escapes_) {
        clear.assign(shown_length_ + 2, ' ');  // a return, spaces over the line, a return
        clear.front() = '\r';
        clear.back() = '\r';
    }
    shown_length_ = 0;
    try {
        WriteAll(fd_, clear);
    } catch (const Exception&) {
        enabled_ = false;
    }
}

}  // namespace tersanova::cli
