#include "engine/file_types.h"

#include <span>

namespace tersanova {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the name matches "*" followed by the pattern's tail, without regard to ASCII case.
bool Matches(std::string_view pattern, std::string_view name) {
    const std::string_view tail = pattern.substr(1);
    if (name.size() < tail.size()) return false;
    const std::string_view end = name.substr(name.size() - tail.size());
    for (std::size_t k = 0; k < tail.size(); ++k) {
        if (Lower(end[k]) != Lower(tail[k])) return false;
    }
    return true;
}

std::optional<FileType> TypeIn(std::span<const TypePatterns> table, std::string_view name) {
    for (const TypePatterns& entry : table) {
        for (const std::string_view pattern : PatternsOf(entry)) {
            if (Matches(pattern, name)) return entry.type;
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string_view> PatternsOf(const TypePatterns& entry) {
    std::vector<std::string_view> patterns;
    std::string_view rest = entry.patterns;
    while (!rest.empty()) {
        const std::size_t semicolon = rest.find(';');
        patterns.push_back(rest.substr(0, semicolon));
        rest =
            semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
    }
    return patterns;
}

std::optional<FileType> KnownTypeOf(std::string_view file_name, Profile profile) {
    if (const std::optional<FileType> type = TypeIn(kWindowTypes, file_name)) return type;
    if (profile == Profile::Safe) return TypeIn(kSafeProfileTypes, file_name);
    return std::nullopt;
}

}  // namespace tersanova
