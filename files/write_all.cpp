#include "files/write_all.h"

#include <unistd.h>

#include <cerrno>

#include "system/exceptions.h"

namespace tersanova {

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw EWriteError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace tersanova
