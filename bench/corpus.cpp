#include "corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace tersanova::bench {

namespace {

const char* const kWords[] = {"compress", "page",  "the",    "markup", "value", "table",
                              "section",  "style", "script", "index",  "link",  "Tersanova"};

void Indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

}  // namespace

std::string GeneratedPages(std::size_t bytes, std::uint32_t seed) {
    std::mt19937 rng(seed);
    auto chance = [&rng](int percent) { return static_cast<int>(rng() % 100) < percent; };
    auto word = [&rng] { return kWords[rng() % std::size(kWords)]; };
    std::string out;
    out.reserve(bytes + 4096);
    while (out.size() < bytes) {
        out += "<!DOCTYPE html>\r\n<html>\r\n  <head>\r\n    <title>Page</title>\r\n";
        out += "    <!-- generated page: header block -->\r\n";
        out += "    <style>\r\n      body {  margin: 0;   padding: 0; }\r\n    </style>\r\n";
        out += "  </head>\r\n  <body>\r\n";
        const int blocks = 20 + static_cast<int>(rng() % 40);
        for (int b = 0; b < blocks; ++b) {
            const int depth = 2 + static_cast<int>(rng() % 5);
            Indent(out, depth);
            out += "<div class=\"";
            out += word();
            out += "\">\r\n";
            const int lines = 1 + static_cast<int>(rng() % 6);
            for (int l = 0; l < lines; ++l) {
                Indent(out, depth + 1);
                out += "<p>";
                const int words = 3 + static_cast<int>(rng() % 12);
                for (int w = 0; w < words; ++w) {
                    out += word();
                    out += chance(10) ? "   " : " ";
                }
                out += "</p>\r\n";
            }
            if (chance(20)) {
                Indent(out, depth + 1);
                out += "<!-- ";
                out += word();
                out += " note:\r\n";
                Indent(out, depth + 2);
                out += "kept out of the page -->\r\n";
            }
            if (chance(10)) {
                Indent(out, depth + 1);
                out += "<script>\r\n";
                Indent(out, depth + 2);
                out += "var\tx = 1;\t// counter\r\n";
                Indent(out, depth + 2);
                out += "if (x --> 0) { x = 0; }\r\n";
                Indent(out, depth + 1);
                out += "</script>\r\n";
            }
            Indent(out, depth);
            out += "</div>\r\n";
        }
        out += "  </body>\r\n</html>\r\n";
    }
    return out;
}

std::string GeneratedScripts(std::size_t bytes) {
    const std::string block =
        "/**\n * Finds the items that match.\n * @param {string} name\n */\n"
        "function find(items, name) {\n"
        "    // Nothing to do without items.\n"
        "    if (!items || items.length === 0) return []\n"
        "    const re = /^[a-z]+\\d*$/i, out = []\n"
        "    for (let i = 0; i < items.length; i++) {\n"
        "        const item = items[i]\n"
        "        if (re.test(item.name) && item.name !== name) {\n"
        "            out.push(`${ item.name }: ${ item.count / 2 }`)\n"
        "        }\n"
        "    }\n"
        "    return out\n"
        "        .filter((x) => x.length > 0)\n"
        "        .map((x) => 'item ' + x)\n"
        "}\n\n";
    std::string all;
    while (all.size() < bytes) all += block;
    return all;
}

std::string LibraryScripts() {
    namespace fs = std::filesystem;
    std::vector<fs::path> scripts;
    for (const char* root : {"/usr/share/javascript", "/usr/share/nodejs"}) {
        std::error_code error;
        if (!fs::is_directory(root, error)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_symlink() && entry.is_regular_file() && name.ends_with(".js") &&
                name.find(".min.") == std::string::npos) {
                scripts.push_back(entry.path());
            }
        }
    }
    std::sort(scripts.begin(), scripts.end());
    std::string all;
    for (const fs::path& script : scripts) {
        std::ifstream in(script, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (text.starts_with("#!")) text.replace(0, 2, "//");  // a hashbang only starts a text
        all += '\n';
        all += text;
    }
    return all;
}

std::string PythonDocs() {
    namespace fs = std::filesystem;
    const fs::path root = "/usr/share/doc/python3.11/html";
    std::error_code error;
    if (!fs::is_directory(root, error)) {
        return {};
    }
    std::vector<fs::path> pages;
    for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".html") {
            pages.push_back(entry.path());
        }
    }
    std::sort(pages.begin(), pages.end());
    std::string all;
    for (const fs::path& page : pages) {
        std::ifstream in(page, std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
}

}  // namespace tersanova::bench
