// Writing bytes to a descriptor that is no file of ours: standard output, standard error, a pipe.
#pragma once

#include <string_view>

namespace tersanova {

// Writes all bytes to the descriptor, going on after partial writes and interruptions. Throws
// EWriteError when the system takes fewer.
void WriteAll(int fd, std::string_view bytes);

}  // namespace tersanova
