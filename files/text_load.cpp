// Loading a file, or whatever a descriptor gives, into the text holder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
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

// Whether room is left before the file's bytes, so that line breaks can be normalised in the
// same buffer: enough for one lone line break in 32 bytes. Bytes taken as they stand need none
// (and are not moved to the buffer's start afterwards).
enum class FrontRoom { ForNormalising, None };
std::size_t FrontRoomOf(FrontRoom room, std::size_t expected) {
    return room == FrontRoom::None ? 0 : expected / 32 + kNormaliseInPlaceGap;
}

// Reads n bytes at the offset, fewer only at the end of the text; -1 when a read fails.
using ReadFunction = ssize_t (*)(int fd, char* buffer, std::size_t n, off_t offset);

// A descriptor read from where it stands, the offset unused.
ssize_t ReadFromWhereItStands(int fd, char* buffer, std::size_t n, off_t) {
    return ReadOn(fd, buffer, n);
}

// The bytes of a text read to its end, from `front` on in `bytes`.
struct ReadBytes {
    Text bytes;
    std::size_t front = 0;
};

// Reads the whole text, from its first byte until the end, however its length changed since it
// was opened: `expected` (its size then) only tells where the buffer starts. A text longer than
// the holder can take is refused as soon as that shows. The bytes are read to the buffer from
// `front` on, where front is the room asked for the expected size. Empty when a read fails.
std::optional<ReadBytes> ReadToEnd(int fd, std::size_t expected, ReadFunction read_at,
                                   FrontRoom room) {
    // Line breaks only ever grow, so a text longer than the capacity never fits.
    if (!TextHolder::Fits(expected)) {
        throw ETextTooLarge();
    }
    constexpr std::size_t kGrowth = 64 * 1024;
    ReadBytes read;
    const std::size_t front = read.front = FrontRoomOf(room, expected);
    Text& bytes = read.bytes;
    // One byte more than expected, so the end of the text shows without growing the buffer.
    bytes = LargeText(front + expected + 1);
    std::size_t length = 0;
    for (;;) {
        if (front + length == bytes.size()) {
            if (!TextHolder::Fits(length)) {
                throw ETextTooLarge();
            }
            bytes.resize(front + std::min(std::max(length * 2, length + kGrowth),
                                          TextHolder::kCapacity + 1));
        }
        const ssize_t got = read_at(fd, bytes.data() + front + length,
                                    bytes.size() - front - length, static_cast<off_t>(length));
        if (got < 0) {
            return std::nullopt;
        }
        length += static_cast<std::size_t>(got);
        if (front + length < bytes.size()) {
            break;  // end of the text
        }
    }
    bytes.resize(front + length);
    return read;
}

// Puts the bytes read, line breaks normalised, into the holder, and returns how many bytes were
// read; `name` stands for the path in messages.
std::size_t PutNormalised(ReadBytes read, const std::string& name, TextHolder& holder,
                          const Charset& charset) {
    Text& bytes = read.bytes;
    const std::size_t front = read.front;
    const char* const file_bytes = bytes.data() + front;
    const std::size_t file_length = bytes.size() - front;
    // The holder takes no NUL byte, and cutting the text there would lose the rest of the file
    // when it is stored again.
    if (std::memchr(file_bytes, '\0', file_length) != nullptr) {
        throw EInvalidOperation::NulBytes(name);
    }
    const std::size_t length = NormalisedLength(file_bytes, file_length, charset);
    if (!TextHolder::Fits(length)) {
        throw ETextTooLarge();
    }
    if (length == file_length) {
        // Every line break is already CR LF: the text is the bytes as they stand.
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
    return file_length;
}

}  // namespace

namespace {

// The whole file at path, read to its end, and the file as it stood (with the length read): any
// change meanwhile makes a later store refuse.
ReadBytes ReadFile(const std::string& path, FileIdentity& source, FrontRoom room) {
    std::optional<ReadBytes> read;
    struct stat info {};
    const FileDescriptor file = OpenForReading(path, info);
    source = FileIdentity::Of(info);
    read = ReadToEnd(file.Get(), static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)), ReadAt,
                     room);
    if (!read) {
        throw EFOpenError(path, errno);
    }
    source.size = read->bytes.size() - read->front;
    return std::move(*read);
}

// What the descriptor gives from where it stands to its end; `name` stands for it in messages.
ReadBytes ReadDescriptor(int fd, const std::string& name, FrontRoom room) {
    // What is left of a regular file from where the descriptor stands; nothing is known of a
    // pipe's length.
    std::size_t expected = 0;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const off_t at = std::max<off_t>(::lseek(fd, 0, SEEK_CUR), 0);
        expected = static_cast<std::size_t>(std::max<off_t>(info.st_size - at, 0));
    }
    std::optional<ReadBytes> read = ReadToEnd(fd, expected, ReadFromWhereItStands, room);
    if (!read) {
        throw Exception(name == kStandardInputName ? std::string("Cannot read standard input")
                                                   : "Cannot read " + name);
    }
    return std::move(*read);
}

// The bytes read, as they stand.
Text BytesOf(ReadBytes read) {
    read.bytes.erase(0, read.front);
    return std::move(read.bytes);
}

}  // namespace

std::size_t LoadTextFile(const std::string& path, TextHolder& holder, const Charset& charset) {
    try {
        FileIdentity source;
        ReadBytes read = ReadFile(path, source, FrontRoom::ForNormalising);
        const std::size_t bytes_read = PutNormalised(std::move(read), path, holder, charset);
        holder.SetSource(source);
        return bytes_read;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

std::size_t LoadTextFromDescriptor(int fd, const std::string& name, TextHolder& holder,
                                   const Charset& charset) {
    try {
        return PutNormalised(ReadDescriptor(fd, name, FrontRoom::ForNormalising), name, holder,
                             charset);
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
        throw ETextTooLarge();
    }
    // Each byte the normalisation adds is a CR or an LF: one unit in every charset.
    const std::int64_t units =
        SizeUnits(bytes, charset) + static_cast<std::int64_t>(length - bytes.size());
    TextBytes checked;
    checked.normalised_count = SizeCountOfUnits(units);
    checked.bytes = std::move(bytes);
    return checked;
}

TextBytes LoadTextBytes(const std::string& path, const Charset& charset) {
    try {
        FileIdentity source;
        TextBytes loaded =
            CheckTextBytes(BytesOf(ReadFile(path, source, FrontRoom::None)), path, charset);
        loaded.source = source;
        return loaded;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

TextBytes LoadTextBytesFromDescriptor(int fd, const std::string& name, const Charset& charset) {
    try {
        return CheckTextBytes(BytesOf(ReadDescriptor(fd, name, FrontRoom::None)), name, charset);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

}  // namespace tersanova
