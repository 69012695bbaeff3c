#include "files/in_place_rewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "files/copy_content.h"
#include "files/interrupted_save.h"
#include "files/new_file.h"
#include "files/program_marks.h"
#include "system/disk_sync.h"
#include "system/exceptions.h"
#include "system/file_descriptor.h"

namespace tersanova {
namespace {

constexpr const char* kCannotMark =
    "the file has other names, and this file system keeps no mark on it while it is rewritten";

// Where the copy is, as a path every name of the file can point to.
std::string CopyPath(int folder, const std::string& copy_name) {
    const std::string self = "/proc/self/fd/" + std::to_string(folder);
    std::vector<char> buffer(4096);
    const ssize_t got = ::readlink(self.c_str(), buffer.data(), buffer.size());
    if (got <= 0 || static_cast<std::size_t>(got) >= buffer.size() || buffer[0] != '/') {
        return copy_name;
    }
    std::string path(buffer.data(), static_cast<std::size_t>(got));
    return (path == "/" ? path : path + "/") + copy_name;
}

// Makes the copy of the file's old bytes and gives it its name. Returns it, open.
NewFile MakeCopy(int folder, const std::string& copy_name, int file, std::uint64_t length,
                 bool durable, const std::string& path) {
    // The copy is made whole, and on the disk, before it takes its name: a copy under that name
    // always holds the old bytes.
    NewFile copy;
    if (!copy.Make(folder, copy_name)) {
        throw EFCreateError(path, errno);
    }
    if (!CopyContent(file, copy.Get(), length) || (durable && !SyncFile(copy.Get()))) {
        throw EWriteError(path, errno);
    }
    if (!copy.TakeName(0600, false)) {
        if (errno == EEXIST) {
            throw EFCreateError(path, InterruptedSaveReason(copy_name));
        }
        throw EFCreateError(path, errno);
    }
    if (durable && !SyncFile(folder)) {
        const int error = errno;
        ::unlinkat(folder, copy_name.c_str(), 0);
        throw EWriteError(path, error);
    }
    return copy;
}

}  // namespace

void RewriteInPlace(int folder, const std::string& name, int file, const struct stat& info,
                    std::string_view text, bool durable, const std::string& path) {
    const std::string copy_name = BackupNameFor(name);
    const auto length = static_cast<std::uint64_t>(info.st_size);
    // The mark first, on the disk before the copy has its name: from the moment the copy stands,
    // every name of the file says where its old bytes are. (A mark whose copy is not there says
    // nothing, so a stop before the copy leaves the file as it was and free to use.)
    const bool marked = SetMark(file, Mark::RewriteInPlace, CopyPath(folder, copy_name));
    if (!marked && info.st_nlink > 1) {
        throw EFCreateError(path, kCannotMark);
    }
    if (marked && durable && !SyncFile(file)) {
        const int error = errno;
        RemoveMark(file, Mark::RewriteInPlace);
        throw EWriteError(path, error);
    }
    NewFile copy;
    try {
        copy = MakeCopy(folder, copy_name, file, length, durable, path);
    } catch (...) {
        RemoveMark(file, Mark::RewriteInPlace);
        throw;
    }
    if (WriteAt(file, text.data(), text.size(), 0) != text.size() || !Truncate(file, text.size()) ||
        (durable && !SyncFile(file))) {
        const int error = errno;
        // The copy was made a moment ago under the lock: it is the file's old content for sure.
        if (CopyContent(copy.Get(), file, length) && Truncate(file, length) &&
            (!durable || SyncFile(file))) {
            ::unlinkat(folder, copy_name.c_str(), 0);
            RemoveMark(file, Mark::RewriteInPlace);
            throw EWriteError(path, error);
        }
        // The copy and the mark stay, and every later run says where the old bytes are.
        throw EWriteError(path, SystemReason(error) + "; the old content is in " + copy_name);
    }
    // The copy goes before the mark: a mark left without its copy says nothing.
    ::unlinkat(folder, copy_name.c_str(), 0);
    if (durable && !SyncFile(folder)) {
        throw EWriteError(path, errno);
    }
    RemoveMark(file, Mark::RewriteInPlace);
}

}  // namespace tersanova
