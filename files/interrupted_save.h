// The visible copy of a file's old bytes kept beside it while it is rewritten in place, and what
// every later run does when it finds one: leave the file alone and say where the old bytes are.
// Nothing ever puts such a copy back by itself; only the user knows whether the file changed since.
#pragma once

#include <string>

namespace tersanova {

// The suffix of the copy: NAME.tersanova-backup, beside NAME.
inline constexpr const char* kBackupSuffix = ".tersanova-backup";

// The copy's name for a file's name.
std::string BackupNameFor(const std::string& name);

// True for a name the program gives such copies.
bool IsBackupName(const std::string& name);

// Why a file with such a copy beside it is left alone, for messages.
std::string InterruptedSaveReason(const std::string& backup_name);

// True when the folder open on `folder` holds the copy for the file named `name` (whatever it is:
// even a link or a folder of that name keeps the file from being used).
bool HasInterruptedSave(int folder, const std::string& name);

}  // namespace tersanova
