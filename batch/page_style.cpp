#include "batch/page_style.h"

#include <string>

#include "files/site_style_sheets.h"

namespace tersanova::batch {
namespace {

// The folder the job's page was found in by a walk (or named in), without a closing '/'.
std::string TreeOf(const FileJob& job) {
    if (job.input_fd >= 0) return {};
    const std::string& path = job.path;
    const std::string& relative = job.mirror.relative;
    std::string tree;
    if (!relative.empty() && path.size() >= relative.size() &&
        path.compare(path.size() - relative.size(), relative.size(), relative) == 0) {
        tree = path.substr(0, path.size() - relative.size());
    } else {
        const std::size_t slash = path.rfind('/');
        tree = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }
    while (tree.size() > 1 && tree.back() == '/') tree.pop_back();
    return tree.empty() ? "." : tree;
}

// The page's path as the sheets' messages name it ("-" for standard input).
std::string PagePathOf(const FileJob& job) { return job.input_fd >= 0 ? "-" : job.path; }

}  // namespace

bool ReadsPageStyle(FilterKind kind, const FileSettings& settings) {
    return kind == FilterKind::SafeMarkup && settings.site_style != nullptr;
}

PageStyle PageStyleOf(const FileJob& job, FilterKind kind, const FileSettings& settings,
                      std::string_view page) {
    if (!ReadsPageStyle(kind, settings)) return PageStyle{};
    return settings.site_style->ForPage(PagePathOf(job), TreeOf(job), page);
}

PageStyle PageStyleOfLinks(const FileJob& job, FilterKind kind, const FileSettings& settings,
                           const std::vector<std::string>& hrefs) {
    if (!ReadsPageStyle(kind, settings)) return PageStyle{};
    return settings.site_style->StyleOf(hrefs, PagePathOf(job), TreeOf(job));
}

}  // namespace tersanova::batch
