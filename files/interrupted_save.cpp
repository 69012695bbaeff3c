#include "files/interrupted_save.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tersanova {

std::string BackupNameFor(const std::string& name) { return name + kBackupSuffix; }

bool IsBackupName(const std::string& name) {
    const std::string_view suffix = kBackupSuffix;
    return name.size() > suffix.size() && name.ends_with(suffix);
}

std::string InterruptedSaveReason(const std::string& backup_name) {
    return "an interrupted save left the old content in " + backup_name;
}

bool HasInterruptedSave(int folder, const std::string& name) {
    struct stat info {};
    const std::string backup = BackupNameFor(name);
    return ::fstatat(folder, backup.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace tersanova
