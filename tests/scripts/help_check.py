#!/usr/bin/env python3
"""./run and ./test: --help and -h print the usage and exit 0 at once, an unknown argument gives
one line on stderr and status 2; neither installs or builds anything first."""

import os
import signal
import subprocess
import sys

root = sys.argv[1]
failures = []


def run(script, *args):
    """(exit status, stdout, stderr), or None when it is still going after 10 s, as it would be
    had it started installing or building."""
    p = subprocess.Popen([os.path.join(root, script), *args], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True, start_new_session=True)
    try:
        out, err = p.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        p.communicate()
        return None
    return p.returncode, out, err


for script in ("run", "test"):
    for ask in ("--help", "-h"):
        r = run(script, ask)
        what = f"./{script} {ask}"
        if r is None:
            failures.append(f"{what}: still running after 10 s")
            continue
        code, out, err = r
        if code != 0 or not out.startswith(f"usage: ./{script}") or err:
            failures.append(f"{what}: exit {code}, said {out[:80]!r} {err[:200]!r}")
    r = run(script, "--bogus")
    if r is None:
        failures.append(f"./{script} --bogus: still running after 10 s")
        continue
    code, out, err = r
    if code != 2 or out or len(err.splitlines()) != 1 or "--bogus" not in err:
        failures.append(f"./{script} --bogus: exit {code}, said {out[:80]!r} {err[:200]!r}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("scripts answer --help: ok")
