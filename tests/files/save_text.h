// One text stored over one file, as a group of one: how the tests store a single file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/store_group.h"

namespace tersanova {

// Throws the file's failure (EFCreateError, EWriteError or EOutOfMemory).
inline void SaveText(const std::string& path, std::string_view text,
                     std::optional<FileIdentity> source, Durability durability) {
    StoreGroup group(durability);
    group.Replace(path, text, source);
    const SaveOutcome outcome = group.Commit().front();
    if (outcome.result == SaveResult::Failed) {
        std::rethrow_exception(outcome.error);
    }
}

}  // namespace tersanova
