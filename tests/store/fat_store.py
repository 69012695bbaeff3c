#!/usr/bin/env python3
"""Stores on a FAT file system (through FUSE: no permission bits, no hard links, no swap of two
names): a page is stored and nothing is left beside it; an editor's save that lands while the
program is held right before it moves the old page aside survives, and the store is refused.
Needs root, /dev/fuse, fusefat and mkfs.vfat (skipped otherwise).

usage: fat_store.py TERSANOVA_CLI
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import store_checks
from store_checks import read, wait_until_held

CLI = os.path.abspath(sys.argv[1])
OLD = b"<p>  hello   world  </p>\n<!-- note -->\n" * 200
NEW = subprocess.run([CLI, "-c"], input=OLD, capture_output=True).stdout


def sh(*command):
    return subprocess.run(command, capture_output=True).returncode == 0


def write(path, data):
    if os.path.exists(path):
        os.remove(path)  # fusefat cannot cut a file short
    store_checks.write(path, data)


def check(mount):
    page = os.path.join(mount, "page.html")
    write(page, OLD)
    # The driver may move a file's modification time on to the next 2-second tick when it is
    # renamed, which the store takes for a change and refuses, keeping the page: safe, so it is
    # tried again.
    for _ in range(3):
        run = subprocess.run([CLI, "-q", "page.html"], cwd=mount, capture_output=True)
        if run.returncode == 0 or b"changed while it was being compressed" not in run.stderr:
            break
        assert read(page) == OLD, "a refused store changed the page"
        assert os.listdir(mount) == ["page.html"], os.listdir(mount)
    assert run.returncode == 0, run.stderr
    assert read(page) == NEW, "not stored"
    assert os.listdir(mount) == ["page.html"], os.listdir(mount)

    # Held for a second at the rename that moves the old page aside; the editor saves meanwhile.
    write(page, OLD)
    command = ["strace", "-f", "-qq", "-o", os.devnull, "-e", "trace=renameat",
               "-e", "inject=renameat:delay_enter=3000000:when=1", CLI, "-q", "page.html"]
    held = subprocess.Popen(command, cwd=mount, stderr=subprocess.PIPE)
    wait_until_held(mount)
    write(os.path.join(mount, "edit.tmp"), b"<p>edited</p>")
    os.rename(os.path.join(mount, "edit.tmp"), page)
    _, error = held.communicate()
    assert read(page) == b"<p>edited</p>", "the editor's save was lost"
    assert held.returncode == 1 and b"changed while it was being compressed" in error, error
    assert os.listdir(mount) == ["page.html"], os.listdir(mount)


def main():
    tools = ["fusefat", "mkfs.vfat", "strace", "fusermount"]
    if os.geteuid() != 0 or not os.path.exists("/dev/fuse") or not all(map(shutil.which, tools)):
        print("needs root, /dev/fuse and " + ", ".join(tools))
        return 77
    base = tempfile.mkdtemp(prefix="tersanova-fat-")
    image, mount = os.path.join(base, "fat.img"), os.path.join(base, "mnt")
    os.makedirs(mount)
    with open(image, "wb") as f:
        f.truncate(32 << 20)
    try:
        if not sh("mkfs.vfat", image) or not sh("fusefat", "-o", "rw+", image, mount):
            print("cannot make or mount a FAT file system here")
            return 77
        try:
            check(mount)
        finally:
            sh("fusermount", "-u", mount)
    except AssertionError as error:
        print(f"FAILED: {error}")
        return 1
    finally:
        shutil.rmtree(base, ignore_errors=True)
    print("FAT: stored, and an editor's save made meanwhile kept")
    return 0


if __name__ == "__main__":
    sys.exit(main())
