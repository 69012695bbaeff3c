// A text file read in pieces, as often as needed, without holding it whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "system/file_descriptor.h"

namespace tersanova {

class TextFileReader {
  public:
    // Opens the file as the load does: regular files only, with a shared lock held for as long
    // as the reader lives. Throws EFOpenError, and ETextTooLarge for a file
    // longer than the text holder takes.
    explicit TextFileReader(const std::string& path);

    // Reads up to n bytes from the offset on; fewer only at the end of the file. Throws
    // EFOpenError when the read fails.
    std::size_t Read(char* buffer, std::size_t n, std::uint64_t offset) const;

  private:
    std::string path_;
    FileDescriptor file_;
};

}  // namespace tersanova
