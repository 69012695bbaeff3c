#!/usr/bin/env python3
"""Checks in headless Chromium that compressed pages show exactly what their originals show.

Each page is loaded before and after and compared by
  - a screenshot of the page (its top 8000 pixels, beyond the window),
  - the layout box of every element and of every run of text between elements,
  - the text shown (the body's innerText) and the title,
  - the console's errors and warnings,
  - the document tree: elements, attributes and text, whitespace runs as one space
    (comments and whitespace that is never rendered, directly in html or head, left out; a
    style element's text stands for its style sheet, compared next),
  - the rules of every style sheet the page can read, as the browser writes them.

    same_in_browser.py site CLI SITE... [--profile OPTIONS] [--break] [--facts F,...]
        copies each site, compresses the copy in place with `CLI OPTIONS -r -q` (OPTIONS: -s),
        and compares every .html, .htm and .svg page; --break then removes the whitespace between
        list items, a fault the check must catch
    same_in_browser.py trees BEFORE AFTER [--limit N] [--facts F,...]
        compares the pages of two trees

--facts compares only the named facts (of: %s), so that each can be seen to catch a fault.

Exit status: 0 when every page is the same, 1 when one differs, 77 when Chromium is missing.
"""
import argparse
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webdriver  # noqa: E402

FACT_NAMES = ("tree", "sheets", "shown", "title", "console", "width", "height", "elements", "texts",
              "screenshot")
__doc__ %= ", ".join(FACT_NAMES)

SKIP = 77
PAGES = (".html", ".htm", ".svg")  # an SVG image is its own document
SHOT_HEIGHT = 8000
POSITION = re.compile(r" \d+:\d+ ")

# Run in the page: everything compared, as plain data.
FACTS = r"""
const SPACE = /[ \t\n\r\f]+/g;
const HTML = 'http://www.w3.org/1999/xhtml';
const RUNS = /^\s*(module|(text|application)\/(x-)?(java|ecma)script)\s*$|^javascript$/i;
const r2 = v => Math.round(v * 100) / 100;
const box = r => [r2(r.left), r2(r.top), r2(r.width), r2(r.height)];
const elements = [], texts = [], tree = [];
function textRun(parent, nodes) {
  let text = nodes.map(n => n.nodeType === 3 || n.nodeType === 4 ? n.data : '').join('');
  const shown = text.replace(SPACE, ' ');
  const name = parent.nodeName.toLowerCase();
  if (shown === ' ' && (name === 'html' || name === 'head')) return;  // never rendered
  if (shown === '') return;
  if (name === 'style') {  // its rules are compared
    tree.push('#sheet');
    return;
  }
  if (name === 'script' && parent.namespaceURI === HTML) {
    // JSON stands for its value; a script that runs for what it did to the page.
    try {
      tree.push('#json ' + JSON.stringify(JSON.parse(text)));
      return;
    } catch (e) {}
    if (RUNS.test(parent.getAttribute('type') || 'javascript')) {
      tree.push('#ran');
      return;
    }
  }
  tree.push('#' + shown);
  const range = document.createRange();
  range.setStartBefore(nodes[0]);
  range.setEndAfter(nodes[nodes.length - 1]);
  const rects = Array.from(range.getClientRects())
      .filter(r => r.width > 0 || r.height > 0).map(box);
  if (rects.length) texts.push([elements.length, rects]);
}
function walk(element) {
  // Values as written stay byte for byte; scripts may copy text, whose runs are one, into them.
  // A style attribute is compared as the declarations the browser reads from it.
  const attrs = Array.from(element.attributes || [])
      .map(a => a.name + '=' + (a.name === 'style' && element.style ? element.style.cssText
                                                                   : a.value.replace(SPACE, ' ')))
      .sort();
  tree.push('<' + element.nodeName.toLowerCase() + (attrs.length ? ' ' + attrs.join(' ') : ''));
  elements.push([element.nodeName.toLowerCase(), box(element.getBoundingClientRect())]);
  const children = element.nodeName === 'TEMPLATE' ? element.content.childNodes
                                                    : element.childNodes;
  let run = [];
  for (const child of children) {
    if (child.nodeType === 3 || child.nodeType === 8 || child.nodeType === 4) {
      run.push(child);
      continue;
    }
    if (run.length) textRun(element, run);
    run = [];
    if (child.nodeType === 1) walk(child);
  }
  if (run.length) textRun(element, run);
  tree.push('>');
}
walk(document.documentElement);
const sheets = Array.from(document.styleSheets).map(sheet => {
  try {
    return Array.from(sheet.cssRules).map(rule => rule.cssText).join('\n');
  } catch (e) {
    return 'unreadable: ' + (sheet.href || '').split('/').pop();
  }
});
const root = document.documentElement;
const extent = root.getBoundingClientRect();  // an SVG image's root has no scroll size
return {
  elements: elements, texts: texts, tree: tree, sheets: sheets,
  shown: document.body ? document.body.innerText : '',
  title: document.title,
  width: Math.max(1, root.scrollWidth, Math.ceil(extent.right)),
  height: Math.max(1, root.scrollHeight, Math.ceil(extent.bottom)),
};
"""


def page_facts(browser, path, roots):
    """What the page at `path` shows; addresses in the trees `roots` written from their roots."""
    url = pathlib.Path(path).resolve().as_uri()
    root_urls = [pathlib.Path(root).resolve().as_uri() + "/" for root in roots]
    browser.log()  # what earlier pages said
    browser.open(url)
    browser.settle()
    facts = browser.run(FACTS)
    # Scripts may write the page's own address into it, and pages may name their tree.
    for root_url in root_urls:
        facts["tree"] = [entry.replace(root_url, "ROOT/") for entry in facts["tree"]]
    base = url.rsplit("/", 1)[0] + "/"
    # Messages name the page and a line and column in it, which whitespace moves.
    facts["console"] = sorted(POSITION.sub(" ", entry["message"].replace(base, ""))
                              for entry in browser.log()
                              if entry.get("level") in ("SEVERE", "WARNING"))
    height = min(facts["height"], SHOT_HEIGHT)
    facts["screenshot"] = browser.screenshot(facts["width"], height)
    return facts


def first_difference(name, a, b):
    if isinstance(a, list) and isinstance(b, list):
        for k, (x, y) in enumerate(zip(a, b)):
            if x != y:
                return "%s %d: %.200r != %.200r" % (name, k, x, y)
        return "%s: %d != %d entries" % (name, len(a), len(b))
    if isinstance(a, bytes):
        return "%s: the pictures differ" % name
    return "%s: %.200r != %.200r" % (name, a, b)


def compare_pages(browser, before, after, roots, facts=FACT_NAMES):
    """None when the two pages show the same, else what differs. A page that differs is
    loaded once more: a picture taken while something still loads (a font, an image) may
    differ once, a real difference every time."""
    problem = None
    for attempt in range(2):
        if attempt:
            time.sleep(1)
        a = page_facts(browser, before, roots)
        b = page_facts(browser, after, roots)
        problem = next((first_difference(name, a[name], b[name])
                        for name in facts if a[name] != b[name]), None)
        if problem is None:
            return None
    return problem


def pages_of(tree):
    for root, dirs, files in os.walk(tree):
        dirs.sort()
        for file in sorted(files):
            if file.lower().endswith(PAGES):
                yield os.path.relpath(os.path.join(root, file), tree)


def compare_trees(before, after, limit=None, facts=FACT_NAMES, out=sys.stdout):
    """The number of pages compared and the number that differ."""
    pages = differ = 0
    started = time.monotonic()
    with webdriver.Browser() as browser:
        for page in pages_of(before):
            if limit is not None and pages >= limit:
                break
            pages += 1
            try:
                problem = compare_pages(browser, os.path.join(before, page),
                                        os.path.join(after, page), (before, after), facts)
            except webdriver.BrowserError as error:
                problem = "the browser failed: %s" % error
            if problem:
                differ += 1
                print("%s: %s" % (page, problem), file=out, flush=True)
    print("%d pages, %d differ (%.0f s)" % (pages, differ, time.monotonic() - started),
          file=out, flush=True)
    return pages, differ


def break_lists(tree):
    """Removes the whitespace between list items: what a browser shows inline changes."""
    for page in pages_of(tree):
        path = os.path.join(tree, page)
        with open(path, "rb") as f:
            text = f.read()
        with open(path, "wb") as f:
            f.write(re.sub(rb"(</li>)\s+(<li)", rb"\1\2", text, flags=re.I))


def check_sites(cli, sites, profile, broken, facts):
    total = differ = 0
    with tempfile.TemporaryDirectory() as scratch:
        for k, site in enumerate(sites):
            copy = os.path.join(scratch, "%d" % k)
            shutil.copytree(site, copy)
            subprocess.run([cli, *profile, "-r", "-q", copy], check=True)
            if broken:
                break_lists(copy)
            pages, wrong = compare_trees(site, copy, facts=facts)
            total += pages
            differ += wrong
    return 1 if differ or total == 0 else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    verbs = parser.add_subparsers(dest="verb", required=True)
    site = verbs.add_parser("site")
    site.add_argument("cli")
    site.add_argument("sites", nargs="+")
    site.add_argument("--profile", default="-s")
    site.add_argument("--break", dest="broken", action="store_true")
    trees = verbs.add_parser("trees")
    trees.add_argument("before")
    trees.add_argument("after")
    trees.add_argument("--limit", type=int)
    for verb in (site, trees):
        verb.add_argument("--facts", default=",".join(FACT_NAMES))
    args = parser.parse_args()
    facts = args.facts.split(",")
    unknown = set(facts) - set(FACT_NAMES)
    if unknown:
        parser.error("no fact named %s" % ", ".join(sorted(unknown)))
    try:
        if args.verb == "site":
            return check_sites(args.cli, args.sites, args.profile.split(), args.broken, facts)
        pages, differ = compare_trees(args.before, args.after, args.limit, facts)
        return 1 if differ or pages == 0 else 0
    except webdriver.BrowserMissing as missing:
        print("skipped: %s" % missing)
        return SKIP


if __name__ == "__main__":
    # A stopped run still closes the browser it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())
