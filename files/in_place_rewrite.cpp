#include "files/in_place_rewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files/copy_content.h"
#include "files/interrupted_save.h"
#include "files/new_file.h"
#include "system/disk_sync.h"
#include "system/exceptions.h"
#include "system/file_descriptor.h"

namespace tersanova {

void RewriteInPlace(int folder, const std::string& name, int file, const struct stat& info,
                    std::string_view text, bool durable, const std::string& path) {
    const std::string backup_name = BackupNameFor(name);
    // The copy is made whole, and on the disk, before it takes its name: a copy under that name
    // always holds the old bytes.
    NewFile copy;
    if (!copy.Make(folder, backup_name)) {
        throw EFCreateError(path, errno);
    }
    const auto length = static_cast<std::uint64_t>(info.st_size);
    if (!CopyContent(file, copy.Get(), length) || (durable && !SyncFile(copy.Get()))) {
        throw EWriteError(errno);
    }
    if (!copy.TakeName(false)) {
        if (errno == EEXIST) {
            throw EFCreateError(path, InterruptedSaveReason(backup_name));
        }
        throw EFCreateError(path, errno);
    }
    if (durable && !SyncFile(folder)) {
        const int error = errno;
        ::unlinkat(folder, backup_name.c_str(), 0);
        throw EWriteError(error);
    }
    if (WriteAt(file, text.data(), text.size(), 0) != text.size() || !Truncate(file, text.size()) ||
        (durable && !SyncFile(file))) {
        const int error = errno;
        // The copy was made a moment ago under the lock: it is the file's old content for sure.
        if (CopyContent(copy.Get(), file, length) && Truncate(file, length) &&
            (!durable || SyncFile(file))) {
            ::unlinkat(folder, backup_name.c_str(), 0);
            throw EWriteError(error);
        }
        // The copy stays, and every later run says where it is.
        throw EWriteError(SystemReason(error) + "; the old content is in " + backup_name);
    }
    ::unlinkat(folder, backup_name.c_str(), 0);
    if (durable && !SyncFile(folder)) {
        throw EWriteError(errno);
    }
}

}  // namespace tersanova
