// The closer: descriptors handed over are closed on its thread, all of them by the time Wait
// returns or the closer goes, however many come at once.
#include "system/file_closer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "system/file_descriptor.h"

namespace tersanova {
namespace {

// Ends of pipes, open; their numbers, to look at once they were handed over.
std::vector<int> HandOver(FileCloser& closer, int count) {
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        ::close(ends[1]);
        fds.push_back(ends[0]);
        closer.Close(FileDescriptor(ends[0]));
    }
    return fds;
}

bool Closed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

TEST(FileCloser, EveryFileHandedOverIsClosedByWaitOrByTheEnd) {
    for (const int count : {1, 200}) {  // one, and more than it lets wait at once
        FileCloser closer;
        const std::vector<int> fds = HandOver(closer, count);
        closer.Wait();
        for (const int fd : fds) EXPECT_TRUE(Closed(fd)) << fd;
    }
    std::vector<int> fds;
    {
        FileCloser closer;
        fds = HandOver(closer, 50);
    }
    for (const int fd : fds) EXPECT_TRUE(Closed(fd)) << fd;
}

TEST(FileCloser, ANotOpenDescriptorIsNoWork) {
    FileCloser closer;
    closer.Close(FileDescriptor());
    closer.Wait();
}

}  // namespace
}  // namespace tersanova
