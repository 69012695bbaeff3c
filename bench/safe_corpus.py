#!/usr/bin/env python3
"""The safe profile on documentation trees: bytes saved and time against Debian's `minify`, and
pages that Chromium renders differently.

    bench/safe_corpus.py CLI [--rounds N] [--browser] [--scratch DIR] [NAME=TREE]...

With no NAME=TREE, the trees of python3.11-doc, postgresql-doc-15 and git-doc (Debian packages).
For each tree: its HTML pages' bytes; the bytes `minify -r -o` (defaults) and `CLI -s -r -q
--no-sync -o` save on them; the best wall time of N rounds (3) of each, of `cp -r`, and of the
same CLI run with `--classic` (whose filter runs near memory speed: the floor the CLI's own
loading and storing set), nothing synced; and with --browser, the pages of the CLI's copy that Chromium shows differently
(tests/site/same_in_browser.py, every fact compared). Exit status 1 when a page differs.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "site"))
import same_in_browser  # noqa: E402

TREES = [
    ("python3.11-doc", "/usr/share/doc/python3.11/html"),
    ("postgresql-doc-15", "/usr/share/doc/postgresql-doc-15/html"),
    ("git-doc", "/usr/share/doc/git-doc"),
]


def real_pages(tree):
    """The tree's pages but symbolic links (such as git-doc's index.html), which no tool follows
    here."""
    return [page for page in same_in_browser.pages_of(tree)
            if not os.path.islink(os.path.join(tree, page))]


def html_bytes(tree):
    total = pages = 0
    for page in real_pages(tree):
        total += os.path.getsize(os.path.join(tree, page))
        pages += 1
    return pages, total


def html_bytes_matching(tree, copy):
    """The bytes of the copy's pages that the tree has."""
    return sum(os.path.getsize(os.path.join(copy, page)) for page in real_pages(tree))


def best_time(command, output, rounds):
    best = None
    for _ in range(rounds):
        shutil.rmtree(output, ignore_errors=True)
        started = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        took = time.perf_counter() - started
        best = took if best is None else min(best, took)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("cli")
    parser.add_argument("trees", nargs="*")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--browser", action="store_true")
    parser.add_argument("--scratch")
    args = parser.parse_args()
    trees = [tuple(t.split("=", 1)) for t in args.trees] or TREES
    minify = shutil.which("minify")
    if minify is None:
        sys.exit("minify is not installed (Debian package minify)")
    differ_total = 0
    with tempfile.TemporaryDirectory(dir=args.scratch) as scratch:
        print("| tree | pages | bytes | minify saves | -s saves | -s / minify | cp -r s | "
              "minify s | -s s | minify / -s | --classic s |")
        print("|---|---|---|---|---|---|---|---|---|---|---|")
        for name, tree in trees:
            pages, before = html_bytes(tree)
            copied = os.path.join(scratch, "cp")
            minified = os.path.join(scratch, "minify")
            ours = os.path.join(scratch, "safe")
            cp_time = best_time(["cp", "-r", tree, copied], copied, args.rounds)
            minify_time = best_time([minify, "-r", "-o", minified + "/", tree + "/"],
                                    minified, args.rounds)
            ours_time = best_time([args.cli, "-s", "-r", "-L", "-q", "--no-sync", "-o", ours, tree],
                                  ours, args.rounds)
            classic = os.path.join(scratch, "classic")
            classic_time = best_time(
                [args.cli, "--classic", "-r", "-L", "-q", "--no-sync", "-o", classic, tree],
                classic, args.rounds)
            shutil.rmtree(classic, ignore_errors=True)
            # minify writes a folder's contents into the output or into a folder of its name
            first = real_pages(tree)[0]
            minify_out = minified
            if not os.path.exists(os.path.join(minified, first)):
                minify_out = os.path.join(minified, os.path.basename(tree.rstrip("/")))
            minify_saved = before - html_bytes_matching(tree, minify_out)
            ours_saved = before - html_bytes_matching(tree, ours)
            print("| %s | %d | %d | %d (%.1f %%) | %d (%.1f %%) | %.2f | %.3f | %.3f | %.3f | %.1f "
                  "| %.3f |"
                  % (name, pages, before, minify_saved, 100.0 * minify_saved / before,
                     ours_saved, 100.0 * ours_saved / before, ours_saved / minify_saved,
                     cp_time, minify_time, ours_time, minify_time / ours_time, classic_time),
                  flush=True)
            if args.browser:
                report = os.path.join(scratch, "browser-%s.txt" % name)
                with open(report, "w") as out:
                    _, differ = same_in_browser.compare_trees(tree, ours, out=out)
                with open(report) as out:
                    lines = out.read().splitlines()
                for line in lines[:20] + lines[-1:]:
                    print("    " + line)
                differ_total += differ
            shutil.rmtree(copied, ignore_errors=True)
            shutil.rmtree(minified, ignore_errors=True)
    return 1 if differ_total else 0


if __name__ == "__main__":
    # A stopped run still closes the browser it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())
