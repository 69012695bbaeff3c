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

    // The file's length when it was opened (it may grow or shrink since).
    std::uint64_t OpenedSize() const { return opened_size_; }

  private:
    std::string path_;
    FileDescriptor file_;
    std::uint64_t opened_size_ = 0;
};

}  // namespace tersanova
