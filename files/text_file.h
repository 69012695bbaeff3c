// Loading a file (or a descriptor) into a text holder, or as its bytes with their size count.
// Storing goes through the store group (files/store_group.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "files/text_holder.h"
#include "system/charset.h"

namespace tersanova {

// Replaces the holder's content with the file's bytes, line breaks normalised to CR LF, and returns
// how many bytes the file held. Throws EFOpenError, EInvalidOperation or EOutOfMemory; the file is
// never changed.
std::size_t LoadTextFile(const std::string& path, TextHolder& holder, const Charset& charset);

// The name that stands for standard input where a path would stand, in rows and messages.
inline constexpr const char* kStandardInputName = "-";

// The same for what the descriptor gives from where it stands to its end (standard input, a
// pipe); `name` stands for the path in messages. A failed read throws Exception("Cannot read
// standard input") for kStandardInputName, "Cannot read " + name otherwise.
std::size_t LoadTextFromDescriptor(int fd, const std::string& name, TextHolder& holder,
                                   const Charset& charset);

// A text's bytes as they stand, with the size count the load would give it (its line breaks
// normalised to CR LF). For filters that keep line breaks where they are.
struct TextBytes {
    Text bytes;
    std::int32_t normalised_count = 1;
    std::optional<FileIdentity> source;  // the file it was read from, as it stood; none for a pipe
};

// Checks bytes read for `path` as LoadTextFile does (no NUL byte, within the holder's capacity
// once normalised) and counts them. Throws EInvalidOperation.
TextBytes CheckTextBytes(Text bytes, const std::string& path, const Charset& charset);

// Reads the file with LoadTextFile's checks and errors, its line breaks left as they are.
TextBytes LoadTextBytes(const std::string& path, const Charset& charset);

// The same for what the descriptor gives, as LoadTextFromDescriptor reads it.
TextBytes LoadTextBytesFromDescriptor(int fd, const std::string& name, const Charset& charset);

}  // namespace tersanova
