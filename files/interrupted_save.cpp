#include "files/interrupted_save.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>

#include "files/program_marks.h"

namespace tersanova {

std::string BackupNameFor(const std::string& name) { return name + kBackupSuffix; }

std::string AsideNameFor(const std::string& name) { return "." + name + kAsideSuffix; }

bool IsBackupName(const std::string& name) {
    const std::string_view suffix = kBackupSuffix;
    const std::string_view aside = kAsideSuffix;
    return (name.size() > suffix.size() && name.ends_with(suffix)) ||
           (name.size() > aside.size() + 1 && name.front() == '.' && name.ends_with(aside));
}

std::string InterruptedSaveReason(const std::string& backup_name) {
    return "an interrupted save left the old content in " + backup_name;
}

std::string MarkedCopyOf(int fd) {
    const std::optional<std::string> copy = MarkOf(fd, Mark::RewriteInPlace);
    struct stat info {};
    if (!copy || ::fstatat(AT_FDCWD, copy->c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return {};
    }
    return *copy;
}

std::string InterruptedSaveOf(int folder, const std::string& name) {
    for (std::string left : {BackupNameFor(name), AsideNameFor(name)}) {
        struct stat info {};
        if (::fstatat(folder, left.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            return left;
        }
    }
    return {};
}

}  // namespace tersanova
