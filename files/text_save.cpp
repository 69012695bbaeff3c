// Storing the holder's text over a file.
//
// The file is rewritten in place, so it stays the same file: same inode, owner, mode and links, and
// a symbolic link keeps pointing at it. To lose nothing when the write fails, the bytes about to be
// overwritten are kept in memory first; the new bytes go over the old ones from the start, the file
// is cut to its new length only once they are all written, and on any failure the old bytes are put
// back and the old length restored.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <string>

#include "engine/large_text.h"
#include "files/text_file.h"
#include "system/exceptions.h"
#include "system/file_descriptor.h"
#include "system/file_lock.h"

namespace tersanova {

namespace {

// The file opened for rewriting, and whether this save created it.
struct Target {
    FileDescriptor file;
    bool created = false;
};

// Opens the file at path for reading and writing, creating it when it does not exist. A dangling
// symbolic link is not followed to create its target.
Target OpenForRewrite(const std::string& path) {
    if (path.find('\0') == std::string::npos) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            FileDescriptor file = OpenFile(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (file.IsOpen()) {
                return {std::move(file), false};
            }
            if (errno != ENOENT) {
                break;
            }
            file = OpenFile(path.c_str(), O_RDWR | O_NOCTTY | O_CREAT | O_EXCL, 0666);
            if (file.IsOpen()) {
                return {std::move(file), true};
            }
            if (errno != EEXIST) {
                break;
            }
            // Someone else created it meanwhile: open theirs.
        }
    }
    throw EFCreateError(path, path.find('\0') == std::string::npos ? errno : EINVAL);
}

// Puts the kept old bytes back over the start of the file and gives it back its old length.
void Restore(int fd, const char* kept, std::size_t kept_length, std::size_t written,
             std::size_t old_length) {
    WriteAt(fd, kept, std::min(kept_length, written), 0);
    if (written > old_length) {
        while (::ftruncate(fd, static_cast<off_t>(old_length)) != 0 && errno == EINTR) {
        }
    }
}

void Rewrite(const std::string& path, const Text& text) {
    Target target = OpenForRewrite(path);
    const int fd = target.file.Get();
    struct stat info {};
    // The exclusive lock comes before the size is taken, so the size cannot change under us.
    if (!TryLockFile(fd, LockKind::Exclusive) || ::fstat(fd, &info) != 0) {
        throw EFCreateError(path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw EFCreateError(path, S_ISDIR(info.st_mode) ? EISDIR : 0);
    }
    // A file with no write permission bit is read-only for everyone, the superuser included.
    if (!target.created && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        throw EFCreateError(path, EACCES);
    }

    // Everything that can fail before the first byte is written fails here, with the file whole.
    auto old_length = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    std::size_t kept_length = std::min(old_length, text.size());
    std::unique_ptr<char[]> kept(new char[kept_length]);
    if (kept_length >= kLargeTextBytes) AdviseHugePages(kept.get(), kept_length);
    const ssize_t got = ReadAt(fd, kept.get(), kept_length, 0);
    if (got < 0) {
        throw EFCreateError(path, errno);
    }
    if (static_cast<std::size_t>(got) < kept_length) {
        old_length = kept_length = static_cast<std::size_t>(got);  // the file ends earlier
    }

    const std::size_t written = WriteAt(fd, text.data(), text.size(), 0);
    bool complete = written == text.size();
    if (complete && text.size() < old_length) {
        int cut;
        do {
            cut = ::ftruncate(fd, static_cast<off_t>(text.size()));
        } while (cut != 0 && errno == EINTR);
        complete = cut == 0;
    }
    if (!complete) {
        Restore(fd, kept.get(), kept_length, written, old_length);
        if (target.created) {
            ::unlink(path.c_str());
        }
        throw EWriteError();
    }
}

}  // namespace

void SaveTextFile(const std::string& path, const TextHolder& holder) {
    try {
        Rewrite(path, holder.Read());
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

}  // namespace tersanova
