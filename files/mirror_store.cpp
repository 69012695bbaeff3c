#include "files/mirror_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

#include "files/copy_content.h"
#include "system/exceptions.h"
#include "system/file_descriptor.h"

namespace tersanova {
namespace {

bool Synced(int fd) {
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Opens (making it when missing) the folder that holds the target, one name at a time from the
// root on, never following a link below the root. Leaves the file's own name in name.
FileDescriptor OpenTargetFolder(const MirrorTarget& target, std::string& name) {
    FileDescriptor folder = OpenFile(target.root.c_str(), O_RDONLY | O_DIRECTORY);
    if (!folder.IsOpen() && errno == ENOENT && ::mkdir(target.root.c_str(), 0777) == 0) {
        folder = OpenFile(target.root.c_str(), O_RDONLY | O_DIRECTORY);
    }
    if (!folder.IsOpen()) {
        throw EFCreateError(target.Path(), errno);
    }
    std::string_view rest = target.relative;
    for (;;) {
        const std::size_t slash = rest.find('/');
        const std::string part(rest.substr(0, slash));
        if (part.empty() || part == "." || part == "..") {
            throw EFCreateError(target.Path(), EINVAL);
        }
        if (slash == std::string_view::npos) {
            name = part;
            return folder;
        }
        rest.remove_prefix(slash + 1);
        int fd = ::openat(folder.Get(), part.c_str(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            if (::mkdirat(folder.Get(), part.c_str(), 0777) != 0 && errno != EEXIST) {
                throw EFCreateError(target.Path(), errno);
            }
            fd = ::openat(folder.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0) {
            // ELOOP or ENOTDIR: a link or a file stands where a folder should.
            throw EFCreateError(target.Path(), errno);
        }
        folder = FileDescriptor(fd);
    }
}

// A new file beside the target, under a name nobody else uses; removed again unless kept.
class TemporaryFile {
  public:
    TemporaryFile(int folder, const std::string& name, const MirrorTarget& target)
        : folder_(folder) {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && !file_.IsOpen(); ++attempt) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, ".%08x.tmp", random());
            name_.assign(1, '.');
            name_.append(name, 0, 200);
            name_.append(suffix);
            file_ = FileDescriptor(::openat(folder, name_.c_str(),
                                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                            0600));
            if (!file_.IsOpen() && errno != EEXIST) {
                break;
            }
        }
        if (!file_.IsOpen()) {
            throw EFCreateError(target.Path(), errno);
        }
    }
    ~TemporaryFile() {
        if (!kept_) {
            file_ = FileDescriptor();
            ::unlinkat(folder_, name_.c_str(), 0);
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Get() const { return file_.Get(); }
    const std::string& Name() const { return name_; }
    void Keep() { kept_ = true; }

  private:
    int folder_;
    std::string name_;
    FileDescriptor file_;
    bool kept_ = false;
};

template <typename Fill>
void StoreMirrorFile(const MirrorTarget& target, Durability durability, Fill&& fill) {
    std::string name;
    const FileDescriptor folder = OpenTargetFolder(target, name);
    struct stat existing {};
    if (::fstatat(folder.Get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            throw EFCreateError(target.Path(), EISDIR);
        }
        if (existing.st_dev == target.source_device && existing.st_ino == target.source_inode) {
            throw EFCreateError(target.Path(), EEXIST);  // that is the source itself
        }
    }
    TemporaryFile file(folder.Get(), name, target);
    if (!fill(file.Get())) {
        throw EWriteError();
    }
    const struct timespec times[2] = {target.atime, target.mtime};
    if (::fchmod(file.Get(), target.mode & 07777) != 0 || ::futimens(file.Get(), times) != 0) {
        throw EFCreateError(target.Path(), errno);
    }
    if (durability == Durability::Synced && !Synced(file.Get())) {
        throw EWriteError();
    }
    if (::renameat(folder.Get(), file.Name().c_str(), folder.Get(), name.c_str()) != 0) {
        throw EFCreateError(target.Path(), errno);
    }
    file.Keep();
    if (durability == Durability::Synced && !Synced(folder.Get())) {
        throw EWriteError();
    }
}

}  // namespace

std::string MirrorTarget::Path() const {
    if (root.empty() || root.back() == '/') {
        return root + relative;
    }
    return root + "/" + relative;
}

void WriteMirrorFile(const MirrorTarget& target, std::string_view bytes, Durability durability) {
    StoreMirrorFile(target, durability, [&](int fd) {
        return WriteAt(fd, bytes.data(), bytes.size(), 0) == bytes.size();
    });
}

void CopyMirrorFile(const MirrorTarget& target, int from, std::uint64_t length,
                    Durability durability) {
    StoreMirrorFile(target, durability, [&](int fd) { return CopyContent(from, fd, length); });
}

}  // namespace tersanova
