#!/usr/bin/env python3
"""Compressed siblings (--precompress) through the real decoders and a real web server: every
sibling decodes to exactly its file's bytes and carries its file's mode and modification time; a
sibling that no longer matches is replaced after an edit and one that is up to date is left as it
is; another program's .gz is kept unless asked; a stale sibling that would save too little goes;
nginx with gzip_static on sends the .gz; and tersanova-cli killed at each system call that changes
a file leaves every page old or new and every sibling absent or exactly a compressed form of the
bytes its page held.

usage: precompress_store.py TERSANOVA_CLI
"""
import gzip
import json
import os
import shutil
import socket
import subprocess
import sys
import time
import urllib.request

import kill_each_step as kills
from store_checks import run_checks

CLI = os.path.abspath(sys.argv[1])
DECODERS = {"br": ["brotli", "-d", "-c"], "gz": ["gzip", "-d", "-c"], "zst": ["zstd", "-d", "-c", "-q"]}
SITE = {
    "index.html": kills.page(1),
    "css/site.css": b"body  {  margin : 0 ;  color : #333 }\n" * 60,
    "js/app.js": b"function  add ( a , b )  {\n  // sum\n  return a + b ;\n}\n" * 60,
    "data/items.json": b'{ "items" : [ 1 , 2 , 3 ] ,  "name" : "x" }\n' * 40,
    "img/logo.svg": b'<svg xmlns="http://www.w3.org/2000/svg">\n  <rect width="10"/>\n</svg>\n' * 30,
    "notes.txt": b"plain   text   notes\n" * 80,
    "tiny.html": b"<p>x</p>",
    "photo.png": b"\x89PNG\r\n\x1a\n" + os.urandom(2000),
}


def cli(args, cwd):
    return subprocess.run([CLI] + args, cwd=cwd, capture_output=True)


def decoded(sibling):
    suffix = sibling.rsplit(".", 1)[1]
    return subprocess.run(DECODERS[suffix] + [sibling], capture_output=True, check=True).stdout


def set_up(folder, files=SITE):
    shutil.rmtree(folder, ignore_errors=True)
    for rel, data in files.items():
        kills.write(os.path.join(folder, rel), data)


def siblings_of(folder):
    return sorted(os.path.relpath(os.path.join(r, n), folder) for r, _, names in os.walk(folder)
                  for n in names if n.rsplit(".", 1)[-1] in DECODERS)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def check_round_trips(folder):
    for rel in siblings_of(folder):
        sibling = os.path.join(folder, rel)
        page = sibling.rsplit(".", 1)[0]
        check(decoded(sibling) == kills.read(page), f"{rel} does not decode to its file")
        s, p = os.stat(sibling), os.stat(page)
        check(s.st_mtime_ns == p.st_mtime_ns, f"{rel}: modification time is not its file's")
        check(s.st_mode == p.st_mode, f"{rel}: mode {oct(s.st_mode)} is not {oct(p.st_mode)}")


def round_trips_and_updates(base):
    folder = os.path.join(base, "site")
    set_up(folder)
    os.chmod(os.path.join(folder, "index.html"), 0o640)
    owned = os.geteuid() == 0
    if owned:  # a page of the web server's user: its siblings are the server's too
        os.chown(os.path.join(folder, "index.html"), 65534, 65534)
    done = cli(["-q", "-r", "--precompress=br,gz,zst", "."], folder)
    check(done.returncode == 0, done.stderr)
    made = siblings_of(folder)
    for rel in ("index.html", "css/site.css", "js/app.js", "data/items.json", "img/logo.svg",
                "notes.txt"):
        for suffix in DECODERS:
            check(f"{rel}.{suffix}" in made, f"no {rel}.{suffix}: {made}")
    check(not any(m.startswith(("tiny.html.", "photo.png.")) for m in made),
          f"a sibling that saves nothing, or of a file of no type: {made}")
    check_round_trips(folder)
    if owned:
        for suffix in DECODERS:
            info = os.stat(os.path.join(folder, f"index.html.{suffix}"))
            check((info.st_uid, info.st_gid) == (65534, 65534), f".{suffix}: owner not the page's")

    # An edit: its siblings follow; the others are not made again.
    untouched = os.stat(os.path.join(folder, "css/site.css.br")).st_ino
    with open(os.path.join(folder, "index.html"), "ab") as f:
        f.write(b"<p>  an   edit  </p>\n")
    again = cli(["-q", "-r", "--precompress=br,gz,zst", "."], folder)
    check(again.returncode == 0, again.stderr)
    check_round_trips(folder)
    check(os.stat(os.path.join(folder, "css/site.css.br")).st_ino == untouched,
          "an up-to-date sibling was written again")

    # The page shrinks to where a sibling saves too little: its stale siblings go.
    kills.write(os.path.join(folder, "index.html"), b"<p>x</p>")
    cli(["-q", "-r", "--precompress=br,gz,zst", "."], folder)
    check(not any(m.startswith("index.html.") for m in siblings_of(folder)),
          f"stale siblings stayed: {siblings_of(folder)}")
    check(not kills.leftovers(folder), f"left {kills.leftovers(folder)}")
    print("round trips through brotli, gzip and zstd; stale siblings replaced or removed")


def others_are_kept(base):
    folder = os.path.join(base, "others")
    set_up(folder, {"a.html": kills.page(2)})
    theirs = gzip.compress(b"someone else's")
    kills.write(os.path.join(folder, "a.html.gz"), theirs)
    report = cli(["--format=json", "--precompress", "a.html"], folder)
    check(report.returncode == 0, report.stderr)
    check(kills.read(os.path.join(folder, "a.html.gz")) == theirs, "another program's .gz replaced")
    row = json.loads(report.stdout)["files"][0]
    states = {w["encoding"]: w["sibling"] for w in row["wire"]}
    check(states == {"br": "stands", "gz": "not ours, kept"}, f"states {states}")
    forced = cli(["-q", "--precompress", "--overwrite-siblings", "a.html"], folder)
    check(forced.returncode == 0, forced.stderr)
    check_round_trips(folder)

    # A dry run measures and writes nothing.
    set_up(folder, {"b.html": kills.page(3)})
    dry = cli(["-n", "--format=tsv", "--precompress", "b.html"], folder)
    check(dry.returncode == 0 and siblings_of(folder) == [], f"-n wrote {siblings_of(folder)}")
    cells = dry.stdout.decode().rstrip("\n").split("\t")
    check(len(cells) == 9 and int(cells[7]) < int(cells[8]) < len(kills.page(3)), f"tsv {cells}")

    # An output folder gets its siblings; the sources none.
    set_up(folder, {"src/c.html": kills.page(4)})
    out = cli(["-q", "-r", "--precompress", "-o", "dist", "src"], folder)
    check(out.returncode == 0, out.stderr)
    check(siblings_of(os.path.join(folder, "src")) == [], "siblings beside a source")
    check(siblings_of(os.path.join(folder, "dist")) == ["c.html.br", "c.html.gz"],
          f"dist: {siblings_of(os.path.join(folder, 'dist'))}")
    check_round_trips(os.path.join(folder, "dist"))
    print("another program's sibling kept unless asked; -n writes nothing; -o gets siblings")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def serve_once(nginx, base, folder, port):
    """Starts nginx on the port and asks it for index.html accepting gzip: (Content-Encoding,
    body), or None when nginx ended (its port taken) or did not answer within 20 s."""
    conf = os.path.join(base, "nginx.conf")
    with open(conf, "w") as f:
        f.write(f"""daemon off; pid {base}/nginx.pid; error_log {base}/error.log;
events {{}}
http {{ access_log off; client_body_temp_path {base}; proxy_temp_path {base};
  fastcgi_temp_path {base}; uwsgi_temp_path {base}; scgi_temp_path {base};
  server {{ listen 127.0.0.1:{port}; root {folder}; gzip_static always; gunzip on; }} }}
""")
    server = subprocess.Popen([nginx, "-c", conf, "-e", f"{base}/error.log"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        request = urllib.request.Request(f"http://127.0.0.1:{port}/index.html",
                                         headers={"Accept-Encoding": "gzip"})
        for _ in range(400):
            if server.poll() is not None:
                return None
            try:
                with urllib.request.urlopen(request, timeout=5) as response:
                    if (response.headers.get("Server") or "").startswith("nginx"):
                        return response.headers.get("Content-Encoding"), response.read()
            except OSError:
                pass
            time.sleep(0.05)
        return None
    finally:
        server.terminate()
        server.wait()


def nginx_sends_the_gz(base):
    nginx = shutil.which("nginx") or "/usr/sbin/nginx"
    if not os.path.exists(nginx):
        print("nginx is not installed: not checked")
        return
    folder = os.path.join(base, "served")
    set_up(folder, {"index.html": kills.page(5)})
    check(cli(["-q", "--precompress=gz", "index.html"], folder).returncode == 0, "store failed")
    os.remove(os.path.join(folder, "index.html"))  # gzip_static needs only the .gz
    # A free port may be taken by another test before nginx binds it: nginx then exits, and
    # another port is tried. Only an answer from nginx counts.
    for _ in range(5):
        answer = serve_once(nginx, base, folder, free_port())
        if answer is not None:
            break
    else:
        raise AssertionError("nginx did not answer")
    encoding, body = answer
    check(encoding == "gzip", f"Content-Encoding {encoding}")
    check(body == kills.read(os.path.join(folder, "index.html.gz")), "not the .gz sent")
    print("nginx (gzip_static) sends the .gz with Content-Encoding: gzip")


def killed_at_each_step(base):
    if shutil.which("strace") is None:
        print("strace is not installed: kills not checked")
        return
    folder = os.path.join(base, "killed")
    start = os.path.join(base, "killed.start")
    pages = {"p0.html": kills.page(0), "p1.css": b"a  {  color : red }\n" * 100}
    args = ["-q", "--precompress=br,gz", "p0.html", "p1.css"]
    set_up(folder, pages)
    new = {}
    check(cli(args, folder).returncode == 0, "a whole run failed")
    for rel in pages:
        new[rel] = kills.read(os.path.join(folder, rel))
    for old_siblings in (False, True):
        set_up(folder, pages)
        old = {}
        if old_siblings:
            # Siblings of other bytes stand there already: each ends old, new or gone.
            for rel in pages:
                kills.write(os.path.join(folder, rel), pages[rel] + b"<!-- more -->\n")
            check(cli(args, folder).returncode == 0, "the first run failed")
            old = {rel: kills.read(os.path.join(folder, rel)) for rel in pages}
            for rel in pages:
                kills.write(os.path.join(folder, rel), pages[rel])
        shutil.rmtree(start, ignore_errors=True)
        shutil.copytree(folder, start, copy_function=shutil.copy2)
        trace = os.path.join(base, "trace")
        check(kills.run(args, folder, trace=trace).returncode == 0, "the traced run failed")
        points = kills.changing_calls(trace)
        for name, when in points:
            shutil.rmtree(folder)
            shutil.copytree(start, folder, copy_function=shutil.copy2)
            kills.run(args, folder, inject=(name, when))
            where = f"killed at {name} #{when}"
            for rel in pages:
                page = kills.read(os.path.join(folder, rel))
                check(page in (pages[rel], new[rel]), f"{where}: {rel} is damaged")
                for suffix in ("br", "gz"):
                    sibling = os.path.join(folder, f"{rel}.{suffix}")
                    if os.path.exists(sibling):
                        check(decoded(sibling) in (page, old.get(rel)),
                              f"{where}: {rel}.{suffix} holds neither its page nor its old bytes")
            again = cli(args, folder)
            check(again.returncode == 0, f"{where}: the next run failed: {again.stderr}")
            check_round_trips(folder)
            check(not kills.leftovers(folder), f"{where}: left {kills.leftovers(folder)}")
        before = "over siblings of other bytes" if old_siblings else "with none before"
        print(f"killed at each of {len(points)} system calls {before}: pages old or new, "
              "siblings absent, old or their page's; the next run makes every one match")


def main():
    for tool in ("brotli", "gzip", "zstd"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed")
            return 77
    return run_checks("tersanova-precompress-", [round_trips_and_updates, others_are_kept,
                                                  nginx_sends_the_gz, killed_at_each_step], 0o755)


if __name__ == "__main__":
    sys.exit(main())
