#!/usr/bin/env python3
"""A crash right after `tersanova-cli --no-sync` has stored a tree in place leaves every page old
or new, never empty or cut short: the run exits 0, another program flushes a file of its own, and
the image of the file system's disk is copied at once (what a power cut then would leave), mounted
(the journal replayed) and every page looked at, and its compressed sibling (--precompress=gz),
absent or whole. On xfs, ext4 and btrfs in loop images; needs root and the mkfs tools (skipped
otherwise).

usage: crash_images.py TERSANOVA_CLI [ROUNDS]
"""
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

CLI = os.path.abspath(sys.argv[1])
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 3
SYSTEMS = [("xfs", ["mkfs.xfs", "-q", "-f"], 320), ("ext4", ["mkfs.ext4", "-q", "-F"], 64),
           ("btrfs", ["mkfs.btrfs", "-q", "-f"], 128)]
PAGES = 100


def page(i):
    return "".join(f"<p>  page {i}  line {n}  </p>\n<!-- note -->\n"
                   for n in range(300)).encode()


def sh(*command):
    return subprocess.run(command, capture_output=True).returncode == 0


def one_round(base, make, size):
    image, snapshot = os.path.join(base, "disk.img"), os.path.join(base, "crash.img")
    mount, look = os.path.join(base, "mnt"), os.path.join(base, "look")
    os.makedirs(mount, exist_ok=True)
    os.makedirs(look, exist_ok=True)
    with open(image, "wb") as f:
        f.truncate(size << 20)
    if not sh(*make, image) or not sh("mount", "-o", "loop", image, mount):
        return None
    try:
        site = os.path.join(mount, "site")
        os.makedirs(site)
        for i in range(PAGES):
            with open(os.path.join(site, f"p{i}.html"), "wb") as f:
                f.write(page(i))
        os.sync()
        run = subprocess.run([CLI, "-q", "--no-sync", "--precompress=gz", "-r", site],
                             capture_output=True)
        assert run.returncode == 0, run.stderr
        # Another program flushes a file of its own, as databases and editors do all the time:
        # the file system's journal goes to the disk up to that moment, renames included.
        with open(os.path.join(mount, "other-program.log"), "wb") as f:
            f.write(b"x")
            f.flush()
            os.fsync(f.fileno())
        # The crash: the disk as it stands the moment after.
        assert sh("cp", "--sparse=always", image, snapshot)
    finally:
        sh("umount", mount)
    new = {i: subprocess.run([CLI, "-c"], input=page(i), capture_output=True).stdout
           for i in range(PAGES)}
    assert sh("mount", "-o", "loop", snapshot, look) or \
        sh("mount", "-o", "loop,nouuid", snapshot, look), "the crash image does not mount"
    try:
        damaged, siblings = [], 0
        for i in range(PAGES):
            path = os.path.join(look, "site", f"p{i}.html")
            data = open(path, "rb").read() if os.path.exists(path) else None
            if data not in (page(i), new[i]):
                damaged.append((f"p{i}.html", None if data is None else len(data)))
            # Its compressed sibling, made only of the new bytes: absent or whole, never empty.
            sibling = path + ".gz"
            if os.path.exists(sibling):
                siblings += 1
                try:
                    whole = gzip.decompress(open(sibling, "rb").read()) == new[i]
                except (OSError, EOFError):
                    whole = False
                if not whole:
                    damaged.append((f"p{i}.html.gz", os.path.getsize(sibling)))
        return damaged, siblings
    finally:
        sh("umount", look)
        os.remove(snapshot)
        os.remove(image)


def main():
    if os.geteuid() != 0:
        print("loop mounts need root")
        return 77
    base = tempfile.mkdtemp(prefix="tersanova-crash-")
    tried = 0
    try:
        for name, make, size in SYSTEMS:
            if shutil.which(make[0]) is None:
                print(f"{name}: {make[0]} is not installed")
                continue
            whole = 0
            for r in range(ROUNDS):
                result = one_round(base, make, size)
                if result is None:
                    print(f"{name}: cannot make or mount one here")
                    break
                damaged, siblings = result
                whole += siblings
                tried += 1
                if damaged:
                    print(f"FAILED: {name}, round {r + 1}: {len(damaged)} files of {PAGES} pages "
                          f"and their siblings neither old nor new: {damaged[:5]}")
                    return 1
            else:
                print(f"{name}: {ROUNDS} crash images, every page old or new, {whole} siblings "
                      "there and whole")
    finally:
        shutil.rmtree(base, ignore_errors=True)
    return 0 if tried else 77


if __name__ == "__main__":
    sys.exit(main())
