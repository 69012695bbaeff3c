#include "ui/chosen_paths.h"

namespace tersanova {
namespace {

std::vector<std::string> Split(const std::string& text, char delimiter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(delimiter, start);
        parts.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

std::optional<std::vector<std::string>> ChosenPaths(const std::string& folder,
                                                    const std::vector<std::string>& names) {
    std::size_t answer = folder.size() + 1 + 1;
    for (const std::string& name : names) answer += name.size() + 1;
    if (answer > kOpenAnswerLimit) return std::nullopt;

    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) {
        if (!name.empty() && name.front() == '/') {
            paths.push_back(name);
        } else if (!folder.empty() && folder.back() == '/') {
            paths.push_back(folder + name);
        } else {
            paths.push_back(folder + "/" + name);
        }
    }
    return paths;
}

std::vector<std::string> TypedNames(const std::string& box, const std::string& home) {
    std::vector<std::string> names;
    if (box.find('"') == std::string::npos) {
        names.push_back(box);
    } else {
        // Every other part lies between quotes; the parts between the pairs only separate them.
        std::vector<std::string> parts = Split(box, '"');
        for (std::size_t i = 1; i < parts.size(); i += 2) names.push_back(std::move(parts[i]));
    }
    std::vector<std::string> typed;
    for (std::string& name : names) {
        if (name.empty()) continue;
        if (name == "~" || name.rfind("~/", 0) == 0) name = home + name.substr(1);
        typed.push_back(std::move(name));
    }
    return typed;
}

std::vector<std::string> TypedPatterns(const std::string& box) {
    std::vector<std::string> patterns;
    if (box.find_first_of("*?") == std::string::npos || box.find('"') != std::string::npos) {
        return patterns;
    }
    std::string pattern;
    for (const char c : box + ' ') {
        if (c == ' ' || c == ';') {
            if (!pattern.empty()) patterns.push_back(std::move(pattern));
            pattern.clear();
        } else {
            pattern += c;
        }
    }
    return patterns;
}

std::vector<FilterEntry> ParseFilter(const std::string& filter) {
    std::vector<FilterEntry> entries;
    if (filter.empty()) return entries;
    std::vector<std::string> parts = Split(filter, '|');
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        entries.push_back({parts[i], Split(parts[i + 1], ';')});
    }
    return entries;
}

}  // namespace tersanova
