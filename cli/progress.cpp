#include "cli/progress.h"

#include "cli/streams.h"
#include "system/exceptions.h"

namespace tersanova::cli {

Progress::Progress(int fd, bool enabled, Clock::time_point start)
    : fd_(fd), enabled_(enabled), start_(start) {}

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
    shown_ = true;
    try {
        WriteAll(fd_, "\r\x1b[K" + LineText(done, total));
    } catch (const Exception&) {
        enabled_ = false;  // a terminal that takes no progress line is not an error of the batch
    }
}

void Progress::Erase() {
    if (!shown_) {
        return;
    }
    shown_ = false;
    try {
        WriteAll(fd_, "\r\x1b[K");
    } catch (const Exception&) {
        enabled_ = false;
    }
}

}  // namespace tersanova::cli
