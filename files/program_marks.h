// Marks the program puts on files, as extended attributes, so that it can tell its own files from
// the user's by more than their names: a new file that has not yet taken its place, a file that is
// being rewritten in place (seen through every one of its names), and a compressed form of a file
// that the program keeps beside it.
#pragma once

#include <optional>
#include <string>

namespace tersanova {

enum class Mark {
    Temporary,       // a file of the program's own under a temporary name, to be removed if left
    RewriteInPlace,  // a file whose old bytes are in a copy while it is rewritten in place
    Sibling,         // a compressed form of a file, kept beside it; the value says what it holds
};

// Puts the mark on the file open on fd, with the value (the copy's path for RewriteInPlace).
// False when the file system takes no such attributes, or the file refuses them (errno says).
bool SetMark(int fd, Mark mark, const std::string& value = "1");

// The mark's value when the file open on fd carries it.
std::optional<std::string> MarkOf(int fd, Mark mark);

// Takes the mark off; true when it is gone (or was never there).
bool RemoveMark(int fd, Mark mark);

// True when the attribute's name is one of the program's marks (never copied to a new file).
bool IsMarkName(const char* attribute);

}  // namespace tersanova
