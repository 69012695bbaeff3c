#include "cli/streams.h"

#include <unistd.h>

#include <cerrno>
#include <new>

#include "system/exceptions.h"

namespace tersanova::cli {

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

std::string ReadAll(int fd, std::size_t limit) {
    try {
        std::string data;
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw Exception("Cannot read standard input");
            }
            if (got == 0) {
                return data;
            }
            data.append(buffer, static_cast<std::size_t>(got));
            if (data.size() > limit) {
                throw EInvalidOperation::MemoCapacity();
            }
        }
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

}  // namespace tersanova::cli
