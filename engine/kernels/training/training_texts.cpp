#include "engine/kernels/training/training_texts.h"

#include <iterator>
#include <random>
#include <string_view>

namespace tersanova::training {
namespace {

constexpr std::string_view kWords[] = {
    "the",    "object", "returns", "value",  "encoder", "list",     "string", "a",
    "of",     "to",     "is",      "when",   "default", "argument", "module", "file",
    "format", "data",   "None",    "raised", "keys",    "sorted",   "in",     "with"};
constexpr std::string_view kNames[] = {"dump",   "loads", "encode", "decode", "obj",
                                       "indent", "sep",   "fp",     "cls",    "default"};
constexpr std::string_view kTokenClasses[] = {"n", "o", "p", "mi", "s2", "k", "nb", "kn", "nn"};

class Writer {
  public:
    explicit Writer(std::uint32_t seed) : rng_(seed) {}

    std::string text;

    bool Chance(unsigned percent) { return rng_() % 100 < percent; }
    unsigned Below(unsigned n) { return static_cast<unsigned>(rng_() % n); }
    std::string_view Word() { return kWords[Below(std::size(kWords))]; }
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

std::string DocumentationPages(std::size_t bytes, std::uint32_t seed) {
    Writer writer(seed);
    while (writer.text.size() < bytes) writer.Page(20'000 + writer.Below(100'000));
    return std::move(writer.text);
}

std::string StyleSheet(std::size_t bytes, std::uint32_t seed) {
    Writer writer(seed);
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

std::string Scripts(std::size_t bytes, std::uint32_t seed) {
    Writer writer(seed);
    while (writer.text.size() < bytes) {
        const std::string_view name = writer.Name();
        writer.Put("/**\n * ");
        writer.Words(6);
        writer.Put("\n */\nfunction ");
        writer.Put(name);
        writer.Put(
            "(items, name) {\n    // Nothing to do without items.\n"
            "    if (!items || items.length === 0) return []\n"
            "    const re = /^[a-z]+\\d*$/i, out = []\n"
            "    for (let i = 0; i < items.length; i++) {\n"
            "        const item = items[i]\n"
            "        if (re.test(item.name) && item.name !== name) {\n"
            "            out.push(`${ item.name }: ${ item.count / 2 }`)\n"
            "        }\n    }\n    return out\n"
            "        .filter((x) => x.length > 0)\n"
            "        .map((x) => 'item ' + x + \"\\n\")\n}\n\n");
        if (writer.Chance(30)) {
            writer.Put("var data = {\"");
            writer.Put(name);
            writer.Put("\": [1, 2.5e3, 0x1f, true, null], \"text\": \"a \\\"b\\\"\"};\n");
        }
    }
    return std::move(writer.text);
}

}  // namespace tersanova::training
