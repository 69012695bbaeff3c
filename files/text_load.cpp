// Loading a file into the text holder.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "engine/large_text.h"
#include "engine/line_breaks.h"
#include "engine/size_count.h"
#include "files/open_for_reading.h"
#include "files/text_file.h"
#include "system/exceptions.h"
#include "system/file_descriptor.h"

namespace tersanova {

namespace {

// Room left before the file's bytes, so that line breaks can be normalised in the same buffer:
// enough for one lone line break in 32 bytes.
std::size_t FrontRoom(std::size_t expected) { return expected / 32 + kNormaliseInPlaceGap; }

// Reads the whole file, from its first byte until the end, however its length changed since it
// was opened: the size only tells where the buffer starts. A file longer than the holder can take
// is refused as soon as that shows. The bytes are read to the buffer from `front` on, where
// front is FrontRoom of the size the file had when opened.
Text ReadToEnd(const std::string& path, int fd, std::size_t& front) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw EFOpenError(path);
    }
    const auto expected = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    // Line breaks only ever grow, so a file longer than the capacity never fits.
    if (!TextHolder::Fits(expected)) {
        throw EInvalidOperation::MemoCapacity();
    }
    constexpr std::size_t kGrowth = 64 * 1024;
    front = FrontRoom(expected);
    // One byte more than expected, so the end of the file shows without growing the buffer.
    Text bytes = LargeText(front + expected + 1);
    std::size_t length = 0;
    for (;;) {
        if (front + length == bytes.size()) {
            if (!TextHolder::Fits(length)) {
                throw EInvalidOperation::MemoCapacity();
            }
            bytes.resize(front + std::min(std::max(length * 2, length + kGrowth),
                                          TextHolder::kCapacity + 1));
        }
        const ssize_t got = ReadAt(fd, bytes.data() + front + length, bytes.size() - front - length,
                                   static_cast<off_t>(length));
        if (got < 0) {
            throw EFOpenError(path);
        }
        length += static_cast<std::size_t>(got);
        if (front + length < bytes.size()) {
            break;  // end of file
        }
    }
    bytes.resize(front + length);
    return bytes;
}

}  // namespace

void LoadTextFile(const std::string& path, TextHolder& holder, const Charset& charset) {
    try {
        Text bytes;
        std::size_t front = 0;  // the file's bytes are those of `bytes` from front on
        {
            const FileDescriptor file = OpenForReading(path);
            bytes = ReadToEnd(path, file.Get(), front);
        }
        const char* const file_bytes = bytes.data() + front;
        const std::size_t file_length = bytes.size() - front;
        // The holder takes no NUL byte, and cutting the text there would lose the rest of the file
        // when it is stored again.
        if (std::memchr(file_bytes, '\0', file_length) != nullptr) {
            throw EInvalidOperation::NulBytes(path);
        }
        const std::size_t length = NormalisedLength(file_bytes, file_length, charset);
        if (!TextHolder::Fits(length)) {
            throw EInvalidOperation::MemoCapacity();
        }
        if (length == file_length) {
            // Every line break is already CR LF: the text is the file's bytes as they stand.
            bytes.erase(0, front);
        } else if (length + kNormaliseInPlaceGap <= bytes.size()) {
            // Normalised to the start of the same buffer, ahead of the bytes still to be read.
            NormaliseLineBreaksInto(file_bytes, file_length, bytes.data(), charset);
            bytes.resize(length);
        } else {
            Text text = LargeText(length);
            NormaliseLineBreaksInto(file_bytes, file_length, text.data(), charset);
            bytes.swap(text);
        }
        holder.Put(std::move(bytes));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

TextBytes CheckTextBytes(Text bytes, const std::string& path, const Charset& charset) {
    if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
        throw EInvalidOperation::NulBytes(path);
    }
    const std::size_t length = NormalisedLength(bytes.data(), bytes.size(), charset);
    if (!TextHolder::Fits(length)) {
        throw EInvalidOperation::MemoCapacity();
    }
    // Each byte the normalisation adds is a CR or an LF: one unit in every charset.
    const std::int64_t units =
        SizeUnits(bytes, charset) + static_cast<std::int64_t>(length - bytes.size());
    return {std::move(bytes), SizeCountOfUnits(units)};
}

TextBytes LoadTextBytes(const std::string& path, const Charset& charset) {
    try {
        Text bytes;
        std::size_t front = 0;
        {
            const FileDescriptor file = OpenForReading(path);
            bytes = ReadToEnd(path, file.Get(), front);
        }
        bytes.erase(0, front);
        return CheckTextBytes(std::move(bytes), path, charset);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

}  // namespace tersanova
