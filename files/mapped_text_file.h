// A file's bytes mapped read-only in place of a loaded copy, for reading a large file once
// without filling fresh memory with it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "system/file_descriptor.h"

namespace tersanova {

class MappedTextFile {
public:
    // Opens the file as the load does (regular files only, a shared lock held for as long as the
    // object lives) and maps its bytes. Throws EFOpenError, and EInvalidOperation::MemoCapacity
    // for a file longer than the text holder takes. When the system cannot map the file,
    // IsMapped() is false and the caller loads it instead.
    explicit MappedTextFile(const std::string& path);
    ~MappedTextFile();
    MappedTextFile(const MappedTextFile&) = delete;
    MappedTextFile& operator=(const MappedTextFile&) = delete;

    bool IsMapped() const { return mapped_; }
    // The file's bytes as they were when it was opened.
    std::string_view Bytes() const { return {data_, size_}; }

private:
    FileDescriptor file_;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
};

}  // namespace tersanova
