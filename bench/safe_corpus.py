#!/usr/bin/env python3
"""The safe profile on documentation trees: bytes saved and time against Debian's `minify`, and
pages that Chromium renders differently.

    bench/safe_corpus.py CLI [--rounds N] [--browser] [--every-file] [--brotli] [--scratch DIR]
                         [--scripts FILE...] [NAME=TREE]...

With no NAME=TREE, the trees of python3.11-doc, postgresql-doc-15, git-doc and, where it is
installed, libjs-jquery-ui-docs (Debian packages). For each tree: its HTML pages' bytes (with
--every-file, those of every file of the tree but symbolic links); the bytes `minify -r -o`
(defaults) and `CLI -s -r -q --no-sync -o` save on them (a file minify writes no output for
counts as kept); with --brotli, the same after each file is compressed alone by `brotli -q 11`
(the bytes a server sends); the best wall time of N rounds (3) of each, of `cp -r`, and of the
same CLI run with `--classic` (whose filter runs near memory speed: the floor the CLI's own
loading and storing set), nothing synced; and with --browser, the pages of the CLI's copy that Chromium shows differently
(tests/site/same_in_browser.py, every fact compared). Exit status 1 when a page differs.

--scripts FILE... times `minify --type=js FILE` against `CLI -c FILE` (processor time, user and
system, best of N rounds) on each file, and on all of them at once (alone, unless trees are
named too).
"""
import argparse
import concurrent.futures
import os
import resource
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
    ("jquery-ui-docs", "/usr/share/doc/libjs-jquery-ui-docs"),
]


def real_pages(tree):
    """The tree's pages but symbolic links (such as git-doc's index.html), which no tool follows
    here."""
    return [page for page in same_in_browser.pages_of(tree)
            if not os.path.islink(os.path.join(tree, page))]


def every_file(tree):
    """Every file of the tree but symbolic links."""
    for root, dirs, files in os.walk(tree):
        dirs.sort()
        for file in sorted(files):
            path = os.path.join(root, file)
            if not os.path.islink(path) and os.path.isfile(path):
                yield os.path.relpath(path, tree)


def html_bytes(tree, files):
    return len(files), sum(os.path.getsize(os.path.join(tree, f)) for f in files)


def html_bytes_matching(tree, copy, files):
    """The bytes of the copy's files that the tree has; a file the copy lacks counts as kept."""
    total = 0
    for f in files:
        out = os.path.join(copy, f)
        total += os.path.getsize(out if os.path.exists(out) else os.path.join(tree, f))
    return total


def brotli_size(path):
    return len(subprocess.run(["brotli", "-q", "11", "-c", path], check=True,
                              stdout=subprocess.PIPE).stdout)


def brotli_bytes(tree, copies, files):
    """The bytes of each file compressed alone by brotli -q 11: of the tree, and of each copy
    (a file a copy lacks, or holds unchanged, as the tree's)."""
    def sizes(f):
        original = os.path.join(tree, f)
        with open(original, "rb") as handle:
            before = handle.read()
        first = brotli_size(original)
        row = [first]
        for copy in copies:
            out = os.path.join(copy, f)
            same = not os.path.exists(out)
            if not same:
                with open(out, "rb") as handle:
                    same = handle.read() == before
            row.append(first if same else brotli_size(out))
        return row
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 1) as pool:
        rows = list(pool.map(sizes, files))
    return [sum(row[k] for row in rows) for k in range(len(copies) + 1)]


def processor_time(command, rounds):
    """The best user and system time of the command, in seconds."""
    best = None
    for _ in range(rounds):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        took = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        best = took if best is None else min(best, took)
    return best


def time_scripts(cli, minify, scripts, rounds, scratch):
    print("| script | bytes | `minify --type=js` s | `-c` s | minify / `-c` | `-c` MB/s |")
    print("|---|---|---|---|---|---|")
    whole = os.path.join(scratch, "all-scripts.js")
    with open(whole, "wb") as out:
        for script in scripts:
            with open(script, "rb") as handle:
                out.write(handle.read() + b"\n")
    for script in scripts + ([whole] if len(scripts) > 1 else []):
        size = os.path.getsize(script)
        theirs = processor_time([minify, "--type=js", script], rounds)
        ours = processor_time([cli, "-c", script], rounds)
        print("| %s | %d | %.3f | %.3f | %.1f | %.0f |"
              % ("all of them" if script == whole else script, size, theirs, ours, theirs / ours,
                 size / ours / 1e6), flush=True)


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
    parser.add_argument("--every-file", action="store_true")
    parser.add_argument("--brotli", action="store_true")
    parser.add_argument("--scripts", nargs="+", default=[])
    args = parser.parse_args()
    trees = [tuple(t.split("=", 1)) for t in args.trees] or [
        (name, tree) for name, tree in TREES if os.path.isdir(tree)]
    minify = shutil.which("minify")
    if minify is None:
        sys.exit("minify is not installed (Debian package minify)")
    differ_total = 0
    with tempfile.TemporaryDirectory(dir=args.scratch) as scratch:
        if args.scripts:
            time_scripts(args.cli, minify, args.scripts, args.rounds, scratch)
            if not args.trees:
                return 0
        brotli = " | brotli: minify saves | brotli: -s saves | brotli: -s / minify" \
            if args.brotli else ""
        print("| tree | %s | bytes | minify saves | -s saves | -s / minify | cp -r s | "
              "minify s | -s s | minify / -s | --classic s%s |"
              % ("files" if args.every_file else "pages", brotli))
        print("|---" * (11 + (3 if args.brotli else 0)) + "|")
        for name, tree in trees:
            files = list(every_file(tree)) if args.every_file else list(real_pages(tree))
            pages, before = html_bytes(tree, files)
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
            minify_saved = before - html_bytes_matching(tree, minify_out, files)
            ours_saved = before - html_bytes_matching(tree, ours, files)
            after_brotli = ""
            if args.brotli:
                original, theirs, mine = brotli_bytes(tree, [minify_out, ours], files)
                after_brotli = " | %d (%.1f %%) | %d (%.1f %%) | %.2f" % (
                    original - theirs, 100.0 * (original - theirs) / original,
                    original - mine, 100.0 * (original - mine) / original,
                    (original - mine) / (original - theirs))
            print("| %s | %d | %d | %d (%.1f %%) | %d (%.1f %%) | %.2f | %.3f | %.3f | %.3f | %.1f "
                  "| %.3f%s |"
                  % (name, pages, before, minify_saved, 100.0 * minify_saved / before,
                     ours_saved, 100.0 * ours_saved / before, ours_saved / minify_saved,
                     cp_time, minify_time, ours_time, minify_time / ours_time, classic_time,
                     after_brotli),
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
