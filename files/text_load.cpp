// Loading a file into the text holder.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "engine/line_breaks.h"
#include "files/text_file.h"
#include "system/exceptions.h"
#include "system/file_descriptor.h"
#include "system/file_lock.h"

namespace tersanova {

namespace {

// Opens a regular file for reading with a shared lock, so that nobody writes it meanwhile.
FileDescriptor OpenForReading(const std::string& path) {
    if (path.find('\0') != std::string::npos) {
        throw EFOpenError(path);
    }
    // O_NONBLOCK keeps a named pipe from stalling the open; it changes nothing for a regular file.
    FileDescriptor file = OpenFile(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (!file.IsOpen() || !TryLockFile(file.Get(), LockKind::Shared)) {
        throw EFOpenError(path);
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw EFOpenError(path);
    }
    return file;
}

// Reads the whole file, from its first byte until the end, however its length changed since it
// was opened: the size only tells where the buffer starts. A file longer than the holder can take
// is refused as soon as that shows.
Text ReadToEnd(const std::string& path, int fd) {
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
    // One byte more than expected, so the end of the file shows without growing the buffer.
    Text bytes(expected + 1, '\0');
    std::size_t length = 0;
    for (;;) {
        if (length == bytes.size()) {
            if (!TextHolder::Fits(length)) {
                throw EInvalidOperation::MemoCapacity();
            }
            bytes.resize(
                std::min(std::max(length * 2, length + kGrowth), TextHolder::kCapacity + 1));
        }
        const ssize_t got =
            ReadAt(fd, bytes.data() + length, bytes.size() - length, static_cast<off_t>(length));
        if (got < 0) {
            throw EFOpenError(path);
        }
        length += static_cast<std::size_t>(got);
        if (length < bytes.size()) {
            break;  // end of file
        }
    }
    bytes.resize(length);
    return bytes;
}

}  // namespace

void LoadTextFile(const std::string& path, TextHolder& holder, const Charset& charset) {
    try {
        Text bytes;
        {
            const FileDescriptor file = OpenForReading(path);
            bytes = ReadToEnd(path, file.Get());
        }
        // The holder takes no NUL byte, and cutting the text there would lose the rest of the file
        // when it is stored again.
        if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
            throw EInvalidOperation::NulBytes(path);
        }
        const std::size_t length = NormalisedLength(bytes.data(), bytes.size(), charset);
        if (!TextHolder::Fits(length)) {
            throw EInvalidOperation::MemoCapacity();
        }
        if (length == bytes.size()) {
            // Every line break is already CR LF: the text is the file's bytes as they stand.
            holder.Put(std::move(bytes));
            return;
        }
        Text text(length, '\0');
        NormaliseLineBreaksInto(bytes.data(), bytes.size(), text.data(), charset);
        Text().swap(bytes);
        holder.Put(std::move(text));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

}  // namespace tersanova
