#!/usr/bin/env python3
"""A save made the way editors make one (a new file written beside the page, then renamed over
it) that lands while tersanova-cli stores the page is never lost: first with the program held at
the swap of names (strace delays the call) while the editor saves, then at random moments without
any tracing, hundreds of times, in place and on a hard-linked page.

usage: racing_saves.py TERSANOVA_CLI [RUNS]
"""
import os
import random
import shutil
import subprocess
import sys
import time

from store_checks import read, run_checks, wait_until_held

CLI = os.path.abspath(sys.argv[1])
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 300


def page(marker):
    return "".join(f"<p>  {marker}  line {i}  </p>\n" for i in range(2000)).encode()


def editor_save(path, data):
    temporary = path + ".editor~"
    with open(temporary, "wb") as f:
        f.write(data)
    os.rename(temporary, path)


def leftovers(folder):
    return [n for n in os.listdir(folder) if "tersanova" in n or n.endswith("~")]


def held_at_the_swap(folder):
    """The program waits at its rename for a second; the editor saves meanwhile."""
    path = os.path.join(folder, "page.html")
    with open(path, "wb") as f:
        f.write(page("old"))
    command = ["strace", "-f", "-qq", "-o", os.devnull, "-e", "trace=renameat2",
               "-e", "inject=renameat2:delay_enter=3000000:when=1", CLI, "-q", "page.html"]
    run = subprocess.Popen(command, cwd=folder, stderr=subprocess.PIPE)
    wait_until_held(folder)
    editor_save(path, page("edited"))
    _, error = run.communicate()
    assert read(path) == page("edited"), "the editor's save was lost"
    assert run.returncode == 1 and b"changed while it was being compressed" in error, \
        f"exit {run.returncode}: {error}"
    assert not leftovers(folder), f"left {leftovers(folder)}"
    print("held at the swap: the editor's save kept, the store refused")


def at_random_moments(folder, links):
    path = os.path.join(folder, "page.html")
    other = os.path.join(folder, "other.html")
    rng = random.Random(7)
    lost = refused = stored = 0
    for run_number in range(RUNS):
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        with open(path, "wb") as f:
            f.write(page("old"))
        if links:
            os.link(path, other)
        marker = f"edit{run_number}"
        run = subprocess.Popen([CLI, "-q", "--no-sync", "page.html"], cwd=folder,
                               stderr=subprocess.PIPE)
        time.sleep(rng.uniform(0, 0.02))
        editor_save(path, page(marker))
        _, error = run.communicate()
        now = read(path)
        if marker.encode() not in now:
            lost += 1
        if run.returncode == 0:
            stored += 1
        elif b"changed" in error or b"replaced" in error:
            refused += 1
        else:
            raise AssertionError(f"run {run_number}: exit {run.returncode}: {error}")
        assert not leftovers(folder), f"run {run_number}: left {leftovers(folder)}"
        if links:
            assert read(other) == page("old"), f"run {run_number}: the other name changed"
    kind = "a hard-linked page" if links else "a page"
    print(f"{kind}, {RUNS} runs: {lost} saves lost ({stored} stored, {refused} refused)")
    assert lost == 0, f"{lost} of {RUNS} saves lost"


def main():
    checks = [lambda f: at_random_moments(f, links=False), lambda f: at_random_moments(f, links=True)]
    if shutil.which("strace"):
        checks.insert(0, held_at_the_swap)
    return run_checks("tersanova-race-", checks)


if __name__ == "__main__":
    sys.exit(main())
