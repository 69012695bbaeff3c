#include "files/file_attributes.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "files/program_marks.h"

namespace tersanova {
namespace {

// The names of the file's extended attributes; false when they cannot be listed.
bool AttributeNames(int fd, std::vector<std::string>& names) {
    names.clear();
    // Most files have few attributes or none: one call with room for them, and their size
    // asked for only where they do not fit (again if they grew meanwhile).
    std::vector<char> list(1024);
    ssize_t got = ::flistxattr(fd, list.data(), list.size());
    while (got < 0 && errno == ERANGE) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            break;
        }
        list.resize(static_cast<std::size_t>(size) + 1);
        got = ::flistxattr(fd, list.data(), list.size());
    }
    if (got < 0) {
        return errno == ENOTSUP;  // a file system without them: nothing to carry
    }
    list.resize(static_cast<std::size_t>(got));
    for (std::size_t at = 0; at < list.size();) {
        const std::string name(list.data() + at);
        at += name.size() + 1;
        if (!name.empty() && !IsMarkName(name.c_str())) {
            names.push_back(name);
        }
    }
    return true;
}

bool CopyAttribute(int from, int to, const std::string& name) {
    std::vector<char> value;
    for (;;) {
        const ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
        if (size < 0) {
            return false;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(from, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) {
            return false;
        }
    }
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0) {
        return true;
    }
    // A label the system gives every new file alike may refuse to be set to the value it has.
    std::vector<char> now(value.size() + 1);
    const ssize_t got = ::fgetxattr(to, name.c_str(), now.data(), now.size());
    return got == static_cast<ssize_t>(value.size()) &&
           std::equal(value.begin(), value.end(), now.begin());
}

// The inode flags a user may set that say how the file is kept (not i and a, which would keep it
// from being replaced at all).
constexpr int kCarriedFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL |
                              FS_NOATIME_FL | FS_NOCOW_FL | FS_NOCOMP_FL | FS_PROJINHERIT_FL;

// Gives `to` the carried inode flags of `from`. A file system without inode flags has none to give.
bool GiveInodeFlags(int from, int to) {
    int flags = 0;
    if (::ioctl(from, FS_IOC_GETFLAGS, &flags) != 0) {
        return errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS;
    }
    int now = 0;
    if (::ioctl(to, FS_IOC_GETFLAGS, &now) != 0) {
        return (flags & kCarriedFlags) == 0;
    }
    const int wanted = (now & ~kCarriedFlags) | (flags & kCarriedFlags);
    return wanted == now || ::ioctl(to, FS_IOC_SETFLAGS, &wanted) == 0;
}

}  // namespace

bool GiveAttributes(int from, const struct stat& from_info, int to) {
    struct stat to_info {};
    if (::fstat(to, &to_info) != 0) {
        return false;
    }
    if ((to_info.st_uid != from_info.st_uid || to_info.st_gid != from_info.st_gid) &&
        ::fchown(to, from_info.st_uid, from_info.st_gid) != 0) {
        return false;
    }
    std::vector<std::string> wanted;
    std::vector<std::string> present;
    if (!AttributeNames(from, wanted) || !AttributeNames(to, present)) {
        return false;
    }
    for (const std::string& name : present) {
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
            ::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) {
            return false;
        }
    }
    for (const std::string& name : wanted) {
        if (!CopyAttribute(from, to, name)) {
            return false;
        }
    }
    return GiveInodeFlags(from, to);
}

}  // namespace tersanova
