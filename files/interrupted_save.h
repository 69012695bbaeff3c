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

// Where a file system that cannot swap two names in one step has a file's old self wait for the
// moment its new one takes the name: ".NAME.tersanova-old". A run stopped in that moment leaves
// the file's old bytes there, and no file under NAME.
inline constexpr const char* kAsideSuffix = ".tersanova-old";
std::string AsideNameFor(const std::string& name);

// True for a name the program gives such copies, or a file's old self moved aside.
bool IsBackupName(const std::string& name);

// Why a file with such a copy beside it is left alone, for messages.
std::string InterruptedSaveReason(const std::string& backup_name);

// The copy named by the mark of an in-place rewrite on the file open on fd (files/program_marks.h),
// seen through every name of the file; empty when there is none. A mark whose copy is gone (the
// run stopped before the copy was made, or the user removed it) says nothing.
std::string MarkedCopyOf(int fd);

// The name of the copy (or the old self moved aside) that the folder open on `folder` holds for
// the file named `name`, whatever it is (even a link or a folder of that name keeps the file from
// being used); empty when there is none.
std::string InterruptedSaveOf(int folder, const std::string& name);

}  // namespace tersanova
