#include "files/site_style_sheets.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <utility>

#include "system/file_descriptor.h"

namespace tersanova {
namespace {

// Sheets importing sheets deeper than this are not followed (the page keeps all).
constexpr int kDeepestImport = 8;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '%' && k + 2 < text.size() && HexValue(text[k + 1]) >= 0 &&
            HexValue(text[k + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[k + 1]) * 16 + HexValue(text[k + 2]));
            k += 2;
        } else {
            out += text[k];
        }
    }
    return out;
}

std::optional<std::string> RealPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return std::nullopt;
    std::string out(real);
    std::free(real);
    return out;
}

// The whole of a regular file; none when it cannot be read (FIFOs and devices never opened).
std::optional<std::string> ReadRegularFile(const std::string& path) {
    const FileDescriptor fd = OpenFile(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    struct stat info {};
    if (!fd.IsOpen() || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    const ssize_t got = ReadAt(fd.Get(), text.data(), text.size(), 0);
    if (got < 0) return std::nullopt;
    text.resize(static_cast<std::size_t>(got));
    return text;
}

}  // namespace

bool IsRemoteHref(std::string_view href) {
    if (href.substr(0, 2) == "//") return true;
    for (std::size_t k = 0; k < href.size(); ++k) {
        const char c = href[k];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (c == ':') return k > 0;
        if (!(letter || (k > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))) {
            return false;
        }
    }
    return false;
}

std::optional<std::string> SheetFile(std::string_view href, const std::string& from,
                                     const std::string& tree, const std::string& site_root) {
    href = href.substr(0, href.find_first_of("?#"));
    if (href.empty() || IsRemoteHref(href)) return std::nullopt;
    const std::string decoded = PercentDecoded(href);
    const std::string& bound = site_root.empty() ? tree : site_root;
    const std::string& base = decoded[0] == '/' ? bound : from;
    if (base.empty() || bound.empty()) return std::nullopt;
    const std::optional<std::string> real = RealPath(base + "/" + decoded);
    const std::optional<std::string> real_bound = RealPath(bound);
    if (!real || !real_bound) return std::nullopt;
    const std::string inside = *real_bound == "/" ? "/" : *real_bound + "/";
    if (real->compare(0, inside.size(), inside) != 0) return std::nullopt;  // leaves the tree
    return real;
}

SiteStyleSheets::SiteStyleSheets(SiteStyleOptions options) : options_(std::move(options)) {}

PageStyle SiteStyleSheets::ForPage(const std::string& page_path, const std::string& tree,
                                   std::string_view page) {
    return StyleOf(LinkedStyleSheets(page), page_path, tree);
}

PageStyle SiteStyleSheets::StyleOf(const std::vector<std::string>& hrefs,
                                   const std::string& page_path, const std::string& tree) {
    PageStyle style;
    for (const std::string& href : hrefs) {
        Add(style, href, FolderOf(page_path), tree, page_path, 0);
        if (style.keep_all) break;
    }
    return style;
}

std::vector<UnreadSheet> SiteStyleSheets::Unread() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return unread_;
}

void SiteStyleSheets::Add(PageStyle& style, const std::string& href, const std::string& from,
                          const std::string& tree, const std::string& page, int depth) {
    if (options_.ignore_remote && IsRemoteHref(href)) return;
    const std::optional<std::string> path = FileOf(href, from, tree);
    const Sheet* sheet = path ? &Load(*path) : nullptr;
    if (sheet == nullptr || !sheet->read || depth > kDeepestImport) {
        style.keep_all = true;
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const UnreadSheet& seen : unread_) {
            if (seen.page == page && seen.href == href) return;
        }
        unread_.push_back({page, href});
        return;
    }
    AddSheet(style, sheet->rules);
    for (const std::string& import : sheet->rules.imports) {
        if (style.keep_all) return;
        Add(style, import, FolderOf(*path), tree, page, depth + 1);
    }
}

std::optional<std::string> SiteStyleSheets::FileOf(const std::string& href, const std::string& from,
                                                   const std::string& tree) {
    const std::string key = from + '\0' + tree + '\0' + href;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = files_.find(key);
        if (found != files_.end()) return found->second;
    }
    std::optional<std::string> file = SheetFile(href, from, tree, options_.site_root);
    const std::lock_guard<std::mutex> lock(mutex_);
    files_.emplace(key, file);
    return file;
}

const SiteStyleSheets::Sheet& SiteStyleSheets::Load(const std::string& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = sheets_.find(path);
    if (found != sheets_.end()) return found->second;
    Sheet sheet;
    if (const std::optional<std::string> text = ReadRegularFile(path)) {
        sheet.read = true;
        sheet.rules = ReadStyleSheet(*text);
    }
    return sheets_.emplace(path, std::move(sheet)).first->second;
}

}  // namespace tersanova
