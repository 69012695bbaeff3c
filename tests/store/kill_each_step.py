#!/usr/bin/env python3
"""Stops tersanova-cli at each system call that changes a file, with a real SIGKILL (strace's
fault injection), and checks what every stop leaves: each page holds its old bytes or its new ones
(or, for a file rewritten in place, a visible copy that every later run refuses to touch); an edit
the user makes afterwards survives every later run, also -n; one more run leaves nothing of the
program's own behind.

usage: kill_each_step.py TERSANOVA_CLI
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

CLI = os.path.abspath(sys.argv[1])
CHANGING = ["openat", "write", "pwrite64", "ftruncate", "fsync", "fdatasync", "syncfs", "linkat",
            "renameat2", "renameat", "unlinkat", "fchmod", "fchown", "fsetxattr", "fremovexattr",
            "copy_file_range", "ioctl", "mkdirat", "utimensat"]
CALL = re.compile(r"^\d+ +(\w+)\((.*)")


def page(seed, lines=400):
    return "".join(f"<p>  page {seed}  line {i}  </p>\n<!-- note -->\n" for i in range(lines)).encode()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def run(args, cwd, trace=None, inject=None, prefix=()):
    command = list(prefix) + [CLI] + args
    if trace or inject:
        strace = ["strace", "-f", "-qq", "-o", trace or os.devnull]
        if inject:
            name, when = inject
            strace += ["-e", f"trace={name}", "-e", f"inject={name}:signal=KILL:when={when}"]
        else:
            strace += ["-e", "trace=" + ",".join(CHANGING)]
        command = strace + command
    return subprocess.run(command, cwd=cwd, capture_output=True)


def changing_calls(trace):
    """(name, ordinal among calls of that name) of each call that may change a file."""
    seen = {}
    points = []
    with open(trace) as f:
        for line in f:
            match = CALL.match(line)
            if not match:
                continue
            name, rest = match.groups()
            seen[name] = seen.get(name, 0) + 1
            if name == "openat" and not re.search(r"O_WRONLY|O_RDWR|O_CREAT|O_TMPFILE", rest):
                continue
            if name == "write" and re.match(r"[12],", rest):
                continue  # the report, not a file
            if name == "ioctl" and "FICLONE" not in rest:
                continue
            points.append((name, seen[name]))
    return points


def leftovers(folder):
    found = []
    for root, dirs, files in os.walk(folder):
        found += [os.path.join(root, n) for n in files + dirs if "tersanova" in n]
    return found


class Scenario:
    """A folder of pages, a command over them, and what each page holds after a whole run."""

    def __init__(self, name, args, pages, links=(), output=None, user=None):
        self.name, self.args, self.pages, self.links, self.output = name, args, pages, links, output
        self.user = user  # run as this user id, on files it may write but does not own

    def set_up(self, folder):
        shutil.rmtree(folder, ignore_errors=True)
        for rel, data in self.pages.items():
            write(os.path.join(folder, rel), data)
        for target, link in self.links:
            os.link(os.path.join(folder, target), os.path.join(folder, link))
        if self.user is not None:
            os.chmod(folder, 0o777)
            for rel in self.pages:
                os.chmod(os.path.join(folder, rel), 0o666)

    def command(self, args):
        if self.user is None:
            return args
        return ["setpriv", f"--reuid={self.user}", f"--regid={self.user}", "--clear-groups"] + args

    def expected(self, folder):
        self.set_up(folder)
        result = run(self.args, folder, prefix=self.command([]))
        assert result.returncode == 0, result.stderr
        if self.output:
            out = os.path.join(folder, self.output)
            return {os.path.relpath(os.path.join(r, n), out): read(os.path.join(r, n))
                    for r, _, names in os.walk(out) for n in names}
        return {rel: read(os.path.join(folder, rel)) for rel in self.pages}


def readable_leftovers(folder):
    """Leftovers others may read that a later run would not know for the program's: only a file
    stopped in the one step between getting its mode and its name may be readable, and it carries
    the program's mark."""
    def marked(p):
        try:
            return bool(os.getxattr(p, "user.tersanova.temporary", follow_symlinks=False))
        except OSError:
            return False
    return [p for p in leftovers(folder) if os.path.isfile(p) and os.stat(p).st_mode & 0o044
            and not p.endswith("-backup") and not marked(p)]


def check_in_place(scenario, folder, new, where):
    assert not readable_leftovers(folder), f"{where}: others may read {readable_leftovers(folder)}"
    for rel, old in scenario.pages.items():
        path = os.path.join(folder, rel)
        now = read(path)
        copy = path + ".tersanova-backup"
        if os.path.exists(copy):
            # Only a file rewritten in place has one, and its copy holds the old bytes.
            assert scenario.user is not None, f"{where}: a copy for {rel}"
            assert read(copy) == old, f"{where}: the copy of {rel} is not its old content"
            names = [rel] + [l for t, l in scenario.links if t == rel]
            for name in names:
                refused = run(["-n", "-q", name], folder)
                assert refused.returncode == 1 and b"tersanova-backup" in refused.stderr, \
                    f"{where}: {name} not refused: {refused.stderr}"
            assert read(path) == now, f"{where}: -n changed {rel}"
            # What the manual tells the user to do: cp COPY FILE && rm COPY (cp keeps the links).
            subprocess.run(["cp", copy, path], check=True)
            os.remove(copy)
            now = read(path)
        assert now in (old, new[rel]), f"{where}: {rel} is damaged"
    for target, link in scenario.links:
        t, l = os.path.join(folder, target), os.path.join(folder, link)
        if scenario.user is None:
            # The stored name got a new file; the other name keeps the old bytes, whole.
            assert read(l) == scenario.pages[target], f"{where}: {link} changed"
        else:
            # Rewritten in place: still one file with two names.
            assert os.stat(t).st_ino == os.stat(l).st_ino, f"{where}: {link} lost its link"
    # The user edits a page in place afterwards: no later run takes the edit away.
    first = os.path.join(folder, next(iter(scenario.pages)))
    with open(first, "r+b") as f:
        f.truncate(0)
        f.write(b"<p>edited</p>")
    for args in (["-n", "-q"], ["-c", "-q"]):
        assert run(args + [next(iter(scenario.pages))], folder).returncode == 0, where
        assert read(first) == b"<p>edited</p>", f"{where}: {args} changed an edited page"
    again = run(scenario.args, folder, prefix=scenario.command([]))
    assert again.returncode == 0, f"{where}: the next run failed: {again.stderr}"
    assert read(first) == b"<p>edited</p>", f"{where}: the next run lost the edit"
    assert not leftovers(folder), f"{where}: left {leftovers(folder)}"


def check_output(scenario, folder, new, where):
    out = os.path.join(folder, scenario.output)
    for root, _, names in os.walk(out) if os.path.isdir(out) else []:
        for n in names:
            if n.startswith(".") and n.endswith(".tersanova-tmp"):
                continue
            rel = os.path.relpath(os.path.join(root, n), out)
            assert read(os.path.join(root, n)) == new[rel], f"{where}: {rel} is cut short"
    for rel, old in scenario.pages.items():
        assert read(os.path.join(folder, rel)) == old, f"{where}: a source changed"
    assert run(scenario.args, folder).returncode == 0, where
    assert not leftovers(folder), f"{where}: left {leftovers(folder)}"


def main():
    if shutil.which("strace") is None:
        print("strace is not installed")
        return 77
    base = tempfile.mkdtemp(prefix="tersanova-kill-")
    folder = os.path.join(base, "site")
    three = {f"p{i}.html": page(i) for i in range(3)}
    scenarios = [
        Scenario("one page", ["-q", "p0.html"], {"p0.html": page(0)}),
        Scenario("a batch", ["-q"] + list(three), three),
        Scenario("a batch, --no-sync", ["-q", "--no-sync"] + list(three), three),
        Scenario("a page with two links", ["-q", "p0.html"], {"p0.html": page(0)},
                 links=[("p0.html", "other.html")]),
        Scenario("another user's page with two links, rewritten in place", ["-q", "p0.html"],
                 {"p0.html": page(0)}, links=[("p0.html", "other.html")], user=65534),
        Scenario("an output folder", ["-q", "-r", "-o", "dist", "src"],
                 {"src/p0.html": page(0), "src/css/a.css": b"a  {  color: red }\n",
                  "src/logo.png": b"\x89PNG" * 100}, output="dist"),
    ]
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        scenarios = [s for s in scenarios if s.user is None]
    else:
        os.chmod(base, 0o755)
    stops = 0
    try:
        for scenario in scenarios:
            new = scenario.expected(folder)
            scenario.set_up(folder)
            trace = os.path.join(base, "trace")
            assert run(scenario.args, folder, trace=trace,
                       prefix=scenario.command([])).returncode == 0
            points = changing_calls(trace)
            assert points, f"{scenario.name}: no system call seen"
            for name, when in points:
                scenario.set_up(folder)
                result = run(scenario.args, folder, inject=(name, when),
                             prefix=scenario.command([]))
                where = f"{scenario.name}, killed at {name} #{when}"
                assert result.returncode in (0, -9, 128 + 9, 137) or result.returncode < 0, \
                    f"{where}: exit {result.returncode} {result.stderr}"
                (check_output if scenario.output else check_in_place)(scenario, folder, new, where)
                stops += 1
            print(f"{scenario.name}: stopped at {len(points)} system calls, nothing damaged")
    except AssertionError as error:
        print(f"FAILED: {error}")
        return 1
    finally:
        shutil.rmtree(base, ignore_errors=True)
    print(f"{stops} stops in all")
    return 0


if __name__ == "__main__":
    sys.exit(main())
