#!/usr/bin/env python3
"""Checks that `tersanova-cli --safe` changes nothing a browser shows or runs.

Copies a site to a temporary folder, compresses the copy in place with `-s -r`, and compares
every page with its original through Python's HTML parser: the same start tags and attributes,
the same end tags but those the HTML parser does not need (li, p, dt, dd, table parts, head,
body, html) and html and head start tags without attributes, the same text inside pre and
textarea, the same text inside JavaScript and JSON scripts but for comments and whitespace
outside strings (their tokens are checked by Chromium and the JavaScript parser), the same style
sheet tokens inside style, the same rendered text elsewhere (whitespace runs as one space, none beside block
elements), the same kept comments, server blocks and CDATA sections byte for byte. Style sheets
keep their strings, /*! */ comments and tokens; plain text files stay byte for byte. What a
browser shows is checked by same_in_browser.py.

    same_pages.py CLI SITE [OPTION]   exit status 0 when every page is the same, 1 otherwise

OPTION replaces -s, so that the check can be seen to catch a filter that changes pages.
"""
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile

BLOCKS = set("""address article aside base blockquote body caption center col colgroup dd details
dialog dir div dl dt fieldset figcaption figure footer form frame frameset h1 h2 h3 h4 h5 h6 head
header hgroup hr html legend li link listing main menu meta nav ol optgroup option p pre search
section summary table tbody td tfoot th thead title tr ul""".split())
RAW = {"pre", "textarea", "script", "style", "xmp", "listing", "plaintext", "noscript", "iframe",
       "noembed", "noframes"}
HEAD_CONTENT = {"html", "head", "title", "meta", "link", "base", "basefont", "bgsound", "style",
                "script"}
# End tags the safe profile may leave out where the parser closes the element anyway.
OPTIONAL_END = {"li", "p", "dt", "dd", "td", "th", "tr", "thead", "tbody", "tfoot", "caption",
                "colgroup", "head", "body", "html"}
# Start tags it may leave out where they have no attributes: the parser makes the element itself.
OPTIONAL_START = {"html", "head"}
MARKUP = (".htm", ".html", ".jhtml", ".jhtm", ".php", ".php3", ".php4", ".phtm", ".pht",
          ".shtml", ".shtm", ".sht", ".asp", ".cfml", ".cfm", ".xml")
SPACE = re.compile(r"[ \t\n\r\f]+")
# Constructs kept byte for byte, found in the page's source.
KEPT = re.compile(r"<\?.*?\?>|<%.*?%>|<!\[CDATA\[.*?\]\]>|<!--#.*?-->|<!--\[if.*?-->|"
                  r"<!--<!\[endif\]-->|<!\[(?:if|endif).*?\]>", re.S | re.I)


def kept_comment(data):
    return data.startswith("[if") or data.startswith("<![endif]") or data.startswith("#")


class Page(html.parser.HTMLParser):
    """The page as a list of events, text between them as it renders."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.events = []
        self.text = ""
        self.raw = 0
        self.raw_names = []

    def flush(self):
        if self.text:
            self.events.append(("text", self.text))
            self.text = ""

    def handle_starttag(self, tag, attrs):
        if tag in OPTIONAL_START and not attrs:
            return
        self.flush()
        self.events.append(("start", tag, [declarations(a) for a in attrs]))
        if tag in RAW:
            self.raw += 1
            self.raw_names.append("script" if tag == "script" and runs(dict(attrs)) else tag)

    def handle_startendtag(self, tag, attrs):
        self.flush()
        self.events.append(("start", tag, [declarations(a) for a in attrs]))

    def handle_endtag(self, tag):
        if tag not in OPTIONAL_END:  # text on both sides of one that may go is one text
            self.flush()
            self.events.append(("end", tag))
        if tag in RAW and self.raw:
            self.raw -= 1
            self.raw_names.pop()

    def handle_data(self, data):
        if self.raw:
            self.flush()
            kind = {"style": "css", "script": "script"}.get(self.raw_names[-1], "raw")
            if self.events and self.events[-1][0] == kind:
                self.events[-1] = (kind, self.events[-1][1] + data)
            else:
                self.events.append((kind, data))
        else:
            self.text += data

    def handle_comment(self, data):
        if self.raw or kept_comment(data):
            self.flush()
            self.events.append(("comment", data))
        # other comments go: the text around them is one

    def handle_decl(self, decl):
        self.flush()
        self.events.append(("decl", SPACE.sub(" ", decl)))

    def unknown_decl(self, data):
        self.flush()
        self.events.append(("decl", data))

    def handle_pi(self, data):
        self.flush()
        self.events.append(("pi", data))


def is_block(event):
    return event[0] in ("start", "end") and event[1] in BLOCKS


def rendered(source):
    page = Page()
    page.feed(source)
    page.close()
    page.flush()
    events = page.events
    out = []
    before_body = True  # whitespace before the body is never rendered
    for k, event in enumerate(events):
        if event[0] == "start" and event[1] not in HEAD_CONTENT:
            before_body = False
        if event[0] == "text" and before_body and not SPACE.sub("", event[1]):
            continue
        in_title = k > 0 and events[k - 1][:2] == ("start", "title")
        prolog = event[0] == "pi" and event[1].startswith("xml ")
        if event[0] in ("text", "pi") and SPACE.sub("", event[1]) and not (in_title or prolog):
            before_body = False
        if event[0] == "css":
            out.append(("css", css_tokens(event[1])))
            continue
        if event[0] == "script":
            out.append(("script", script_text(event[1])))
            continue
        if event[0] != "text":
            out.append(event)
            continue
        text = SPACE.sub(" ", event[1])
        if k == 0 or is_block(events[k - 1]):
            text = text.lstrip(" ")
        if k + 1 == len(events) or is_block(events[k + 1]):
            text = text.rstrip(" ")
        if text:
            out.append(("text", text))
    return out


GLUE = re.compile(r"([{};,>:()!])")
CSS_PIECE = re.compile(r'"(?:\\.|[^"\\])*"?|\'(?:\\.|[^\'\\])*\'?|/\*.*?(?:\*/|\Z)|[^"\'/]+|/',
                       re.S)


def css_tokens(source):
    """Strings, kept comments, punctuation and the whitespace-separated words between them."""
    tokens = []
    words = ""
    for piece in CSS_PIECE.findall(source):
        if piece.startswith("/*") and not piece.startswith("/*!") and piece.endswith("*/"):
            words += " "  # a comment that goes separates at most
        elif piece[0] in "\"'" or piece.startswith("/*"):
            tokens += words.split() + [piece]
            words = ""
        else:
            words += piece
    tokens += words.split()
    # Whitespace beside punctuation separates nothing, nor does a block's last ';'.
    out = []
    for token in tokens:
        if token[0] in "\"'" or token.startswith("/*"):
            out.append(token)
        else:
            out += GLUE.sub(r" \1 ", token).split()
    return [t for k, t in enumerate(out) if not (t == ";" and out[k + 1:k + 2] == ["}"])]


SCRIPT_TYPES = re.compile(r"\s*(module|(text|application)/(x-)?(java|ecma)script|"
                          r"application/(ld\+)?json|importmap)?\s*", re.I)
SCRIPT_PIECE = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|`(?:\\.|[^`\\])*`|'
                          r"/\*.*?\*/|//[^\n]*|\s+|[^\"'`/\s]+|.", re.S)


def runs(attributes):
    """Whether a script element's text is JavaScript or JSON, which the safe profile makes small."""
    kind = attributes.get("type")
    if not kind and attributes.get("language"):
        kind = "text/" + attributes["language"]
    return SCRIPT_TYPES.fullmatch(kind or "") is not None


def script_text(source):
    """A script's text without its comments (but /*! ones) and whitespace outside strings."""
    out = []
    for piece in SCRIPT_PIECE.findall(source):
        if piece.isspace() or piece.startswith("//") or \
                (piece.startswith("/*") and not piece.startswith("/*!")):
            continue
        out.append(piece)
    return "".join(out)


def declarations(attribute):
    """An attribute as the DOM has it: no value is the empty one; a style attribute as the tokens
    of its declarations (a last ';' separates nothing)."""
    name, value = attribute
    if value is None:
        value = ""
    if name != "style":
        return (name, value)
    tokens = css_tokens(value)
    return (name, tokens[:-1] if tokens[-1:] == [";"] else tokens)


def first_difference(a, b):
    for k, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return "event %d: %r != %r" % (k, x, y)
    return "lengths %d != %d" % (len(a), len(b))


def compare(before_path, after_path):
    """None when the two files are the same page, else what differs."""
    with open(before_path, "rb") as f:
        before = f.read()
    with open(after_path, "rb") as f:
        after = f.read()
    name = before_path.lower()
    if name.endswith(".txt"):
        return None if before == after else "plain text changed"
    b = before.decode("utf-8", "surrogateescape")
    a = after.decode("utf-8", "surrogateescape")
    if name.endswith(".css"):
        x, y = css_tokens(b), css_tokens(a)
        return None if x == y else "style sheet: " + first_difference(x, y)
    if KEPT.findall(b) != KEPT.findall(a):
        return "kept constructs differ"
    x, y = rendered(b), rendered(a)
    return None if x == y else first_difference(x, y)


def main():
    cli, site = sys.argv[1], sys.argv[2]
    profile = sys.argv[3:] if len(sys.argv) > 3 else ["-s"]
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "site")
        shutil.copytree(site, copy)
        subprocess.run([cli, *profile, "-r", "-q", copy], check=True)
        pages = failures = 0
        saved_before = saved_after = 0
        for root, _, files in os.walk(site):
            for file in sorted(files):
                if not file.lower().endswith(MARKUP + (".css", ".txt")):
                    continue
                before = os.path.join(root, file)
                after = os.path.join(copy, os.path.relpath(before, site))
                pages += 1
                saved_before += os.path.getsize(before)
                saved_after += os.path.getsize(after)
                problem = compare(before, after)
                if problem:
                    failures += 1
                    print("%s: %s" % (os.path.relpath(before, site), problem))
        print("%d pages, %d differ; %d bytes before, %d after" %
              (pages, failures, saved_before, saved_after))
        return 1 if failures or pages == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
