#include "corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string_view>
#include <vector>

namespace tersanova::bench {

namespace {

const char* const kWords[] = {"compress", "page",  "the",    "markup", "value", "table",
                              "section",  "style", "script", "index",  "link",  "Tersanova"};

void Indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

constexpr std::string_view kDocumentWords[] = {
    "the",    "object", "returns", "value",  "encoder", "list",     "string", "a",
    "of",     "to",     "is",      "when",   "default", "argument", "module", "file",
    "format", "data",   "None",    "raised", "keys",    "sorted",   "in",     "with"};
constexpr std::string_view kNames[] = {"dump",   "loads", "encode", "decode", "obj",
                                       "indent", "sep",   "fp",     "cls",    "default"};
constexpr std::string_view kTokenClasses[] = {"n", "o", "p", "mi", "s2", "k", "nb", "kn", "nn"};

// Writes generated documentation, choosing by a seeded generator.
class DocumentWriter {
  public:
    explicit DocumentWriter(std::uint32_t seed) : rng_(seed) {}

    std::string text;

    bool Chance(unsigned percent) { return rng_() % 100 < percent; }
    unsigned Below(unsigned n) { return static_cast<unsigned>(rng_() % n); }
    std::string_view Word() { return kDocumentWords[Below(std::size(kDocumentWords))]; }
    std::string_view Name() { return kNames[Below(std::size(kNames))]; }
    void Put(std::string_view s) { text += s; }

    void Words(unsigned count) {
        for (unsigned k = 0; k < count; ++k) {
            if (k > 0) Put(Chance(12) ? "\n" : " ");
            Put(Word());
        }
    }
    void InlineCode() {
        Put("<code class=\"docutils literal notranslate\"><span class=\"pre\">");
        Put(Name());
        Put("</span></code>");
    }
    void Reference() {
        const std::string_view name = Name();
        Put("<a class=\"reference internal\" href=\"#json.");
        Put(name);
        Put("\" title=\"json.");
        Put(name);
        Put("\"><code class=\"xref py py-func docutils literal notranslate\"><span class=\"pre\">");
        Put(name);
        Put("()</span></code></a>");
    }
    void Paragraph() {
        Put("<p>");
        const unsigned parts = 2 + Below(6);
        for (unsigned k = 0; k < parts; ++k) {
            Words(3 + Below(12));
            Put(" ");
            switch (Below(7)) {
                case 0:
                    InlineCode();
                    break;
                case 1:
                    Reference();
                    break;
                case 2:
                    Put("<em>");
                    Put(Word());
                    Put("</em>");
                    break;
                case 3:
                    Put("<strong>");
                    Put(Word());
                    Put("</strong>");
                    break;
                case 4:
                    Put("&#8220;");
                    Put(Word());
                    Put("&#8221; &amp; &lt;b&gt;");
                    break;
                default:
                    Put(Word());
                    Put(", ");
                    break;
            }
            Put(Chance(50) ? " " : "\n");
        }
        Put("</p>\n");
    }
    void Listing() {
        Put("<div class=\"highlight-python3 notranslate\"><div class=\"highlight\"><pre>"
            "<span></span>");
        const unsigned lines = 2 + Below(10);
        for (unsigned line = 0; line < lines; ++line) {
            if (Chance(30)) Put("<span class=\"gp\">&gt;&gt;&gt; </span>");
            Put(std::string(4 * Below(3), ' '));
            const unsigned tokens = 2 + Below(8);
            for (unsigned k = 0; k < tokens; ++k) {
                Put("<span class=\"");
                Put(kTokenClasses[Below(std::size(kTokenClasses))]);
                Put("\">");
                Put(Chance(30) ? std::string_view("&quot;x&quot;") : Name());
                Put("</span>");
                if (Chance(40)) Put(" ");
            }
            Put("\n");
        }
        Put("</pre></div>\n</div>\n");
    }
    void Definition() {
        const std::string_view name = Name();
        Put("<dl class=\"py function\">\n<dt class=\"sig sig-object py\" id=\"json.");
        Put(name);
        Put("\">\n<span class=\"sig-prename descclassname\"><span class=\"pre\">json.</span></span>"
            "<span class=\"sig-name descname\"><span class=\"pre\">");
        Put(name);
        Put("</span></span><span class=\"sig-paren\">(</span>");
        const unsigned parameters = 1 + Below(4);
        for (unsigned k = 0; k < parameters; ++k) {
            if (k > 0) Put(", ");
            Put("<em class=\"sig-param\"><span class=\"n\"><span class=\"pre\">");
            Put(Name());
            Put("</span></span></em>");
        }
        Put("<span class=\"sig-paren\">)</span><a class=\"headerlink\" href=\"#json.");
        Put(name);
        Put("\" title=\"Permalink to this definition\">\xC2\xB6</a></dt>\n<dd>");
        Paragraph();
        if (Chance(40)) Listing();
        Put("</dd></dl>\n\n");
    }
    void List() {
        Put("<ul class=\"simple\">\n");
        const unsigned items = 2 + Below(5);
        for (unsigned k = 0; k < items; ++k) {
            Put("<li><p>");
            Words(2 + Below(8));
            if (Chance(40)) Reference();
            Put("</p></li>\n");
        }
        Put("</ul>\n");
    }
    void Table() {
        Put("<table class=\"docutils align-default\">\n<thead>\n<tr class=\"row-odd\">"
            "<th class=\"head\"><p>JSON</p></th>\n<th class=\"head\"><p>Python</p></th>\n"
            "</tr>\n</thead>\n<tbody>\n");
        const unsigned rows = 2 + Below(6);
        for (unsigned k = 0; k < rows; ++k) {
            Put(k % 2 == 0 ? "<tr class=\"row-even\"><td><p>" : "<tr class=\"row-odd\"><td><p>");
            Put(Word());
            Put("</p></td>\n<td><p>");
            Put(Word());
            Put("</p></td>\n</tr>\n");
        }
        Put("</tbody>\n</table>\n");
    }
    void Head() {
        Put("<!DOCTYPE html>\n\n<html lang=\"en\">\n  <head>\n    <meta charset=\"utf-8\" />\n"
            "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\" />\n"
            "    <title>json \xE2\x80\x94 JSON encoder and decoder &#8212; Documentation</title>\n"
            "    <link rel=\"stylesheet\" type=\"text/css\" href=\"../_static/pygments.css\" />\n"
            "    <script data-url_root=\"../\" id=\"documentation_options\" "
            "src=\"../_static/documentation_options.js\"></script>\n"
            "    <script src=\"../_static/doctools.js\"></script>\n"
            "    <style>\n      @media only screen {\n        table.full-width-table {\n"
            "            width: 100%;\n        }\n      }\n    </style>\n"
            "    <script type=\"text/javascript\">\n      // the page's own setting\n"
            "      var switcher = { version: '3.11', root: \"../\" }\n    </script>\n"
            "  </head><body>\n  <div class=\"related\" role=\"navigation\" "
            "aria-label=\"related navigation\">\n      <h3>Navigation</h3>\n      <ul>\n");
        for (unsigned k = 0; k < 4; ++k) {
            Put("        <li class=\"right\" style=\"margin-right: 10px\">\n          "
                "<a href=\"../genindex.html\" title=\"General Index\"\n             "
                "accesskey=\"I\">index</a></li>\n");
        }
        Put("      </ul>\n    </div>\n  <!-- the document -->\n"
            "    <div class=\"document\">\n      <div class=\"body\" role=\"main\">\n");
    }
    void Page(std::size_t bytes) {
        const std::size_t start = text.size();
        Head();
        while (text.size() - start < bytes) {
            Put("<section id=\"");
            Put(Name());
            Put("\">\n<h2>");
            Words(1 + Below(4));
            Put("<a class=\"headerlink\" href=\"#x\" title=\"Permalink to this heading\">"
                "\xC2\xB6</a></h2>\n");
            const unsigned blocks = 3 + Below(8);
            for (unsigned k = 0; k < blocks; ++k) {
                switch (Below(8)) {
                    case 0:
                        Listing();
                        break;
                    case 1:
                        Definition();
                        break;
                    case 2:
                        List();
                        break;
                    case 3:
                        Table();
                        break;
                    case 4:
                        Put("<!-- a note the page keeps to itself -->\n");
                        break;
                    default:
                        Paragraph();
                        break;
                }
            }
            Put("</section>\n");
        }
        Put("      </div>\n    </div>\n  <div class=\"footer\">\n    &copy; "
            "<a href=\"../copyright.html\">Copyright</a> 2001-2023.\n    </div>\n"
            "  </body>\n</html>");
    }

  private:
    std::mt19937 rng_;
};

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

std::string DocumentationPages(std::size_t bytes, std::uint32_t seed) {
    DocumentWriter writer(seed);
    while (writer.text.size() < bytes) writer.Page(20'000 + writer.Below(100'000));
    return std::move(writer.text);
}

std::string StyleSheet(std::size_t bytes, std::uint32_t seed) {
    DocumentWriter writer(seed);
    while (writer.text.size() < bytes) {
        writer.Put("/* ");
        writer.Words(4);
        writer.Put(" */\ndiv.");
        writer.Put(writer.Name());
        writer.Put(
            " > a:hover,\ntable.docutils td  {\n    margin :  0 auto;\n"
            "    color: #3e4349 !important;\n    --gap: 1em  2em;\n"
            "    background: url(\"../_static/a b.png\");\n}\n");
        if (writer.Chance(20)) {
            writer.Put(
                "@media (max-width: 1023px) {\n  pre, div.highlight { white-space: pre; }\n"
                "}\n");
        }
    }
    return std::move(writer.text);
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
