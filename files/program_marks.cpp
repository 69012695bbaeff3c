#include "files/program_marks.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

namespace tersanova {
namespace {

const char* NameOf(Mark mark) {
    switch (mark) {
        case Mark::Temporary:
            return "user.tersanova.temporary";
        case Mark::RewriteInPlace:
            return "user.tersanova.rewriting";
        case Mark::Sibling:
            return "user.tersanova.sibling";
    }
    return "";
}

}  // namespace

bool SetMark(int fd, Mark mark, const std::string& value) {
    return ::fsetxattr(fd, NameOf(mark), value.data(), value.size(), 0) == 0;
}

std::optional<std::string> MarkOf(int fd, Mark mark) {
    char value[4096];
    const ssize_t got = ::fgetxattr(fd, NameOf(mark), value, sizeof value);
    if (got < 0) {
        if (errno == ERANGE) {
            return std::string("?");
        }
        return std::nullopt;
    }
    return std::string(value, static_cast<std::size_t>(got));
}

bool RemoveMark(int fd, Mark mark) {
    return ::fremovexattr(fd, NameOf(mark)) == 0 || errno == ENODATA || errno == ENOTSUP;
}

bool IsMarkName(const char* attribute) {
    return std::strcmp(attribute, NameOf(Mark::Temporary)) == 0 ||
           std::strcmp(attribute, NameOf(Mark::RewriteInPlace)) == 0 ||
           std::strcmp(attribute, NameOf(Mark::Sibling)) == 0;
}

}  // namespace tersanova
