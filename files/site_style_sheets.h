// A site's style sheets as the safe profile needs them: for each page, the sheets it links (and
// what they @import) found in the tree the page was found in, read once per run and kept, and
// what they say of the page (engine/site_style.h). Only files inside the tree are read: a link
// that leaves it, a remote address, a missing or unreadable file is a sheet that cannot be read,
// and the page then keeps its whitespace as written. Safe to use from several workers at once.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/safe_state.h"
#include "engine/site_style.h"

namespace tersanova {

struct SiteStyleOptions {
    // Where a site-absolute href ("/css/a.css") starts; empty: the tree the page was found in.
    std::string site_root;
    // Remote sheets (an address with a scheme, or "//host/...") are taken to keep no whitespace.
    bool ignore_remote = false;
};

// A sheet that could not be read, and the page that linked it.
struct UnreadSheet {
    std::string page;
    std::string href;
};

class SiteStyleSheets {
  public:
    explicit SiteStyleSheets(SiteStyleOptions options);

    // The style of the page at page_path, found in the tree at `tree` (a folder; the page's own
    // folder for a page named alone, empty for standard input), with the page's bytes.
    PageStyle ForPage(const std::string& page_path, const std::string& tree, std::string_view page);
    // The same, from the hrefs the page links (LinkedStyleSheets, or LinkedSheetsFinder for a
    // page read in pieces).
    PageStyle StyleOf(const std::vector<std::string>& hrefs, const std::string& page_path,
                      const std::string& tree);

    // The sheets that could not be read so far, each page and href once, in the order met.
    std::vector<UnreadSheet> Unread() const;

  private:
    struct Sheet {
        bool read = false;
        StyleSheetRules rules;
    };
    // Adds the sheet at href (from a page or sheet in folder `from`) and what it imports.
    void Add(PageStyle& style, const std::string& href, const std::string& from,
             const std::string& tree, const std::string& page, int depth);
    const Sheet& Load(const std::string& path);
    // SheetFile, asked once per folder, tree and href in a run.
    std::optional<std::string> FileOf(const std::string& href, const std::string& from,
                                      const std::string& tree);

    SiteStyleOptions options_;
    mutable std::mutex mutex_;
    std::map<std::string, Sheet> sheets_;                      // by real path
    std::map<std::string, std::optional<std::string>> files_;  // by folder, tree and href
    std::vector<UnreadSheet> unread_;
};

// The file an href names, from a page or sheet in folder `from`, inside the tree at `tree` (and
// site-absolute hrefs from `site_root`, or the tree when it is empty); none for a remote address
// or one that leaves the tree. Query and fragment are dropped, %XX escapes decoded.
std::optional<std::string> SheetFile(std::string_view href, const std::string& from,
                                     const std::string& tree, const std::string& site_root);

// True when an href is a remote address: a scheme ("https:") or "//" before a host.
bool IsRemoteHref(std::string_view href);

}  // namespace tersanova
