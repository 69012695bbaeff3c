"""What the store tests share: reading and writing whole files, waiting until a run is held at
its swap of names, and running checks in a fresh folder with the verdict as the exit status."""
import os
import shutil
import tempfile
import time


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def wait_until_held(folder):
    """Until the program's new file stands under its temporary name: it is at the swap then."""
    deadline = time.monotonic() + 20
    while not any(n.endswith(".tersanova-tmp") for n in os.listdir(folder)):
        assert time.monotonic() < deadline, "the program never reached its swap"
        time.sleep(0.01)
    time.sleep(0.3)


def run_checks(prefix, checks, mode=None):
    """Runs each check(folder) in one fresh folder; 0 when all held, 1 (and why) when one did not."""
    base = tempfile.mkdtemp(prefix=prefix)
    if mode is not None:
        os.chmod(base, mode)
    try:
        for check in checks:
            check(base)
    except AssertionError as error:
        print(f"FAILED: {error}")
        return 1
    finally:
        shutil.rmtree(base, ignore_errors=True)
    return 0
