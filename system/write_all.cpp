#include "system/write_all.h"

#include "system/exceptions.h"
#include "system/file_descriptor.h"

namespace tersanova {

void WriteAll(int fd, std::string_view bytes) {
    if (WriteOn(fd, bytes.data(), bytes.size()) != bytes.size()) {
        throw EWriteError();
    }
}

}  // namespace tersanova
