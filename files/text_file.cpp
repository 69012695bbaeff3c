#include "files/text_file.h"

#include "system/exceptions.h"

namespace tersanova {

void LoadTextFile(const std::string& path, TextHolder&, const Charset&) {
    throw EFOpenError(path);
}

void SaveTextFile(const std::string& path, const TextHolder&) { throw EFCreateError(path); }

}  // namespace tersanova
