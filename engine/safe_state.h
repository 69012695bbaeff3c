// Where the safe profile's filters stand between two calls on one text. Each piece belongs to
// one part of the machine (engine/kernels/safe/), which alone reads and changes it; the caller
// only makes a fresh state and says what the text is (xml_file, page_style).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/script/inline_script.h"

namespace tersanova {

// The elements open as the HTML parser has them, for as long as that is known (end tags are
// left out only then): each name's key and what the parser does with it. Owned by OpenElements.
struct OpenElementsState {
    static constexpr std::size_t kMost = 32;
    std::uint8_t depth = 0;
    std::uint8_t foreign = 0;  // svg and math elements among them
    bool lost = false;
    bool foreign_after_lost = false;  // an svg or math start tag came after the picture was lost
    std::uint64_t head[kMost]{};
    std::uint32_t tail[kMost]{};
    std::uint16_t flags[kMost]{};
    std::uint16_t id[kMost]{};  // the name's number in the table of known names, or 0
};

// What style keeps whitespace for: start tags of these element names, or with these classes or
// ids (lower case), keep it from there on. Owned by the keepers part.
struct WhitespaceKeepers {
    enum class Kind : std::uint8_t { Element, Class, Id };
    static constexpr std::size_t kMost = 16;
    static constexpr std::size_t kLongest = 32;
    struct Keeper {
        Kind kind = Kind::Element;
        std::uint8_t length = 0;
        char name[kLongest]{};
    };
    std::uint8_t count = 0;
    Keeper keeper[kMost]{};
};

// What the page's own bytes have said of its encoding. Owned by the markup machine's start.
struct PageEncoding {
    bool begun = false;  // the text's first bytes have been read (for a byte order mark)
    bool utf8 = false;   // known to be UTF-8: references may become any character
    bool known = false;  // a byte order mark or a meta element has named the encoding
};

// How the output of the calls before ends, for references and comments that look back at it.
struct WrittenEdge {
    char last = 0;                // the last byte written
    bool reference_open = false;  // it ends in '&' and name or number characters
    bool text = false;            // it ends in a text character (not whitespace, not a tag)
};

// Where a script's contents stand, as the HTML tokenizer reads them: plain script data, or
// inside "<!--" (escaped), or inside "<!--<script>" (double escaped); the dash states follow
// the "-" and "--" that may begin a "-->". Owned by the script data part.
enum class ScriptData : std::uint8_t {
    Data,
    Escaped,
    EscapedDash,
    EscapedDashDash,
    Double,
    DoubleDash,
    DoubleDashDash,
};

// The style sheets' side of a text: what its output ends in. Owned by the style sheet machine.
struct CssEdge {
    bool after_name = false;  // a name character
    bool after_glue = false;  // punctuation whitespace may join
};

// What the site's style sheets, read before the page, say of it (files/ reads them). Kept from
// text to text like xml_file.
struct PageStyle {
    bool keep_all = false;  // a sheet could not be read, or keeps whitespace everywhere
    WhitespaceKeepers keepers;
};

// Starts as a text's beginning; a call with `last` set leaves it so again.
struct SafeState {
    enum class Mode : std::uint8_t { Markup, Raw };  // tags and text between them; raw contents
    Mode mode = Mode::Markup;
    std::uint8_t raw = 0;        // the element whose contents are copied (Mode::Raw)
    std::uint32_t verbatim = 0;  // pre and listing elements open: their text is copied
    bool boundary = true;  // whitespace here goes: markup before its body, a style sheet's start
    bool keep_spaces = false;  // the page's style keeps whitespace: it is copied from here on
    bool joined = false;       // whitespace here joins a space already written
    bool xml_file = false;     // set by the caller for an XML document; kept from text to text
    bool svg_file = false;     // ... and for an SVG image (an XML document too)
    PageStyle page_style;      // set by the caller; kept from text to text
    PageEncoding encoding;
    WrittenEdge written;
    OpenElementsState open;
    WhitespaceKeepers keepers;
    ScriptData script = ScriptData::Data;
    // How the text of the script element whose start tag was read is filtered (Data: copied
    // as it is). Owned by the markup machine.
    InlineScript script_text = InlineScript::Data;
    CssEdge css;
};

}  // namespace tersanova
