#include "files/file_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "files/file_identity.h"

namespace tersanova {
namespace {

// The path the system gives the open file now (its links resolved), from /proc.
std::optional<std::string> CurrentPath(int fd) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t got = ::readlink(self.c_str(), buffer.data(), buffer.size());
        if (got < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(got) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(got));
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The place, when folder/name is still the file `file` describes.
std::optional<FilePlace> Checked(const std::string& folder, const std::string& name,
                                 const struct stat& file) {
    struct stat named {};
    FilePlace place{OpenFile(folder.c_str(), O_RDONLY | O_DIRECTORY), name};
    if (name.empty() || !place.folder.IsOpen() ||
        ::fstatat(place.folder.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    if (!SameInode(named, file)) {
        errno = ESTALE;
        return std::nullopt;
    }
    return place;
}

}  // namespace

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder.assign(1, '.');
        name = path;
    } else {
        folder = path.substr(0, slash == 0 ? 1 : slash);
        name = path.substr(slash + 1);
    }
}

std::optional<FilePlace> PlaceOf(int fd, const struct stat& file, const std::string& path) {
    std::string folder;
    std::string name;
    // Most often the path names the file itself (its folder is opened a name at a time when the
    // path is longer than the system takes whole).
    SplitPath(path, folder, name);
    if (std::optional<FilePlace> place = Checked(folder, name, file)) {
        return place;
    }
    // Reached through a link: where the file is now.
    const std::optional<std::string> current = CurrentPath(fd);
    if (!current || current->empty() || current->front() != '/') {
        return std::nullopt;
    }
    SplitPath(*current, folder, name);
    return Checked(folder, name, file);
}

bool LookAt(const std::string& path, struct stat& info, std::optional<FilePlace>& place) {
    place.reset();
    // Most often the path ends in the file's own name: its folder and the name there tell both.
    {
        std::string folder;
        FilePlace named;
        SplitPath(path, folder, named.name);
        named.folder = OpenFile(folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (named.folder.IsOpen() && !named.name.empty() &&
            ::fstatat(named.folder.Get(), named.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISLNK(info.st_mode)) {
            if (S_ISREG(info.st_mode)) {
                place = std::move(named);
            }
            return true;
        }
    }
    // A link, or a name that cannot be looked at that way: what an O_PATH open of the path
    // reaches (which opens nothing).
    int error = 0;
    {
        const FileDescriptor file = OpenFile(path.c_str(), O_PATH);
        if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0) {
            return false;
        }
        if (S_ISREG(info.st_mode)) {
            place = PlaceOf(file.Get(), info, path);
            error = errno;
        }
    }
    errno = error;  // why the place could not be told, past the close
    return true;
}

}  // namespace tersanova
