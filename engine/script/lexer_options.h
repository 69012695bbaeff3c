// How the script tokenizer reads a text.
#pragma once

namespace tersanova::script {

struct LexerOptions {
    // A script inside an HTML page: comments that hold "<!--", "-->" or "<script" stay too, as
    // the page's parser reads them.
    bool inline_script = false;
};

}  // namespace tersanova::script
