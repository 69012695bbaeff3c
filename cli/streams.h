// The standard streams of the command, as file descriptors, so tests can hand it pipes.
#pragma once

#include <string>
#include <string_view>

namespace tersanova::cli {

struct Streams {
    int in = 0;
    int out = 1;
    int err = 2;
};

// Writes all bytes to the descriptor. Throws EWriteError when the system takes fewer.
void WriteAll(int fd, std::string_view bytes);

// Reads the descriptor to its end. Throws Exception("Cannot read standard input") on a read error,
// EInvalidOperation::MemoCapacity() when more than `limit` bytes come, and EOutOfMemory when the
// bytes do not fit in memory.
std::string ReadAll(int fd, std::size_t limit);

}  // namespace tersanova::cli
