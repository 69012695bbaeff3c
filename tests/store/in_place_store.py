#!/usr/bin/env python3
"""A page rewritten in place (its owner's group is one the new file could not be given: the
program runs as the owner, who is not in that group) is as safe as a replaced one: while the
program holds it, another program's open waits, so an appender loses no line; a page that
another program has open is refused. Needs root (to set the page up) and setpriv; skipped
otherwise.

usage: in_place_store.py TERSANOVA_CLI [RUNS]
"""
import os
import re
import shutil
import subprocess
import sys
import time

from store_checks import run_checks

CLI = os.path.abspath(sys.argv[1])
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 100
USER = 65534
AS_USER = ["setpriv", f"--reuid={USER}", f"--regid={USER}", "--clear-groups"]


def set_up(folder, data):
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    path = os.path.join(folder, "page.html")
    with open(path, "wb") as f:
        f.write(data)
    os.chown(path, USER, 0)  # a group the user is not in
    os.chmod(path, 0o664)
    return path


def refused_while_open(folder):
    path = set_up(folder, b"<p>  old  </p>\n")
    holder = subprocess.Popen(AS_USER + ["sh", "-c", "exec 3<page.html; sleep 3"], cwd=folder)
    time.sleep(0.3)
    run = subprocess.run(AS_USER + [CLI, "-q", "page.html"], cwd=folder, capture_output=True)
    holder.kill()
    holder.wait()
    assert run.returncode == 1 and b"open in another program" in run.stderr, run.stderr
    assert open(path, "rb").read() == b"<p>  old  </p>\n"
    assert os.listdir(folder) == ["page.html"], os.listdir(folder)
    print("a page another program has open is refused")


def appender_loses_nothing(folder):
    lost = 0
    for r in range(RUNS):
        path = set_up(folder, b"<p>  start  </p>\n" * 2000)
        appender = subprocess.Popen(
            AS_USER + [sys.executable, "-c",
                       "import os,time\n"
                       "for i in range(30):\n"
                       "    fd = os.open('page.html', os.O_WRONLY | os.O_APPEND)\n"
                       "    os.write(fd, b'line %d\\n' % i); os.close(fd); time.sleep(0.001)\n"],
            cwd=folder)
        run = subprocess.run(AS_USER + [CLI, "-q", "--no-sync", "page.html"], cwd=folder,
                             capture_output=True)
        assert appender.wait() == 0
        assert run.returncode in (0, 1), run.stderr
        text = open(path, "rb").read()
        # A line appended before the load is in the compressed text, its line break a space.
        lost += sum(1 for i in range(30) if not re.search(rb"line %d(\s|$)" % i, text))
        assert not os.path.exists(path + ".tersanova-backup"), "a copy was left"
    print(f"an appender on a page rewritten in place, {RUNS} runs: {lost} lines lost")
    assert lost == 0, f"{lost} lines lost"


def main():
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        print("needs root and setpriv")
        return 77
    return run_checks("tersanova-inplace-", [refused_while_open, appender_loses_nothing], 0o777)


if __name__ == "__main__":
    sys.exit(main())
