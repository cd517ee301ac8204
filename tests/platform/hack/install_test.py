#!/usr/bin/env python3
"""`cmake --install` into a temporary prefix: every file in its place and nothing else, each one
what its source says (the settings description, the man page, the icons), the programs runnable
from there, the desktop entry and metainfo valid.

    install_test.py --build build --source .
"""

import argparse
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)

EXPECTED = {
    "bin/vexillantine",
    "libexec/xscreensaver/vexillantine-hack",
    "share/xscreensaver/config/vexillantine-hack.xml",
    "share/applications/vexillantine.desktop",
    "share/metainfo/vexillantine.metainfo.xml",
    "share/icons/hicolor/scalable/apps/vexillantine.svg",
    "share/man/man6/vexillantine.6.gz",
    "share/man/man6/vexillantine-hack.6.gz",
    "share/doc/vexillantine/copyright",
} | {f"share/icons/hicolor/{n}x{n}/apps/vexillantine.png" for n in ICON_SIZES}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def read(path, mode="rb"):
    with open(path, mode) as f:
        return f.read()


def run(*cmd, **kw):
    return subprocess.run(list(cmd), capture_output=True, text=True, timeout=60, **kw)


def png_size(path):
    data = read(path)
    check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--build", required=True)
    ap.add_argument("--source", required=True)
    args = ap.parse_args()
    linux = os.path.join(args.source, "resources", "linux")

    prefix = tempfile.mkdtemp(prefix="vex-install-")
    try:
        # The Wayland saver is built where its libraries are installed, and installed with it.
        expected = EXPECTED
        wayland = os.path.exists(os.path.join(args.build, "bin", "vexillantine-wayland"))
        if wayland:
            expected = EXPECTED | {"bin/vexillantine-wayland",
                                   "share/man/man6/vexillantine-wayland.6.gz"}
        done = run("cmake", "--install", args.build, "--prefix", prefix)
        check(done.returncode == 0, f"cmake --install failed: {done.stderr.strip()}")
        found = set()
        for folder, _, files in os.walk(prefix):
            for f in files:
                found.add(os.path.relpath(os.path.join(folder, f), prefix))
        check(found == expected, f"missing {sorted(expected - found)}, unexpected "
                                 f"{sorted(found - expected)}")
        at = lambda rel: os.path.join(prefix, rel)  # noqa: E731

        for program in ("bin/vexillantine", "libexec/xscreensaver/vexillantine-hack"):
            check(os.access(at(program), os.X_OK), f"{program} is not executable")
        done = run(at("libexec/xscreensaver/vexillantine-hack"), "--version")
        check(done.returncode == 0 and done.stdout.startswith("vexillantine-hack "),
              f"the installed hack's --version: {done.returncode} {done.stdout!r}")
        version = done.stdout.split()[1]

        check(read(at("share/xscreensaver/config/vexillantine-hack.xml")) ==
              read(os.path.join(linux, "vexillantine-hack.xml")), "settings description differs")
        check(gzip.decompress(read(at("share/man/man6/vexillantine.6.gz"))) ==
              read(os.path.join(linux, "vexillantine.6")), "the man page differs")
        check(gzip.decompress(read(at("share/man/man6/vexillantine-hack.6.gz"))).strip() ==
              b".so man6/vexillantine.6", "the hack's man page does not point at the saver's")
        check(read(at("share/doc/vexillantine/copyright")) ==
              read(os.path.join(args.source, "LICENSE")), "the licence differs")
        # The page renders without complaint from the installed tree.
        env = dict(os.environ, MANWIDTH="80", MANPATH=at("share/man"))
        done = run("man", "--warnings", "vexillantine-hack", env=env)
        name = " ".join(done.stdout.split("SYNOPSIS")[0].split())
        check(done.returncode == 0 and "vexillantine, vexillantine-hack - " in name,
              f"man vexillantine-hack: {done.returncode} {done.stderr.strip()}")
        check(not done.stderr.strip(), f"man warns: {done.stderr.strip()}")
        if wayland:
            done = run(at("bin/vexillantine-wayland"), "--version")
            check(done.returncode == 0 and done.stdout == f"vexillantine-wayland {version}\n",
                  f"the installed Wayland saver's --version: {done.returncode} {done.stdout!r}")
            check(gzip.decompress(read(at("share/man/man6/vexillantine-wayland.6.gz"))) ==
                  read(os.path.join(linux, "vexillantine-wayland.6")),
                  "the Wayland saver's man page differs")
            done = run("man", "--warnings", "vexillantine-wayland", env=env)
            check(done.returncode == 0 and not done.stderr.strip() and
                  "vexillantine-wayland - " in done.stdout,
                  f"man vexillantine-wayland: {done.returncode} {done.stderr.strip()}")

        for n in ICON_SIZES:
            size = png_size(at(f"share/icons/hicolor/{n}x{n}/apps/vexillantine.png"))
            check(size == (n, n), f"the {n}x{n} icon is {size}")
        svg = at("share/icons/hicolor/scalable/apps/vexillantine.svg")
        done = run("xmllint", "--noout", svg)
        check(done.returncode == 0, f"the SVG icon: {done.stderr.strip()}")

        metainfo = at("share/metainfo/vexillantine.metainfo.xml")
        done = run("xmllint", "--noout", metainfo)
        check(done.returncode == 0, f"metainfo: {done.stderr.strip()}")
        check(f'<release version="{version}" date=' in read(metainfo, "r"),
              "the metainfo does not name this version")
        if shutil.which("appstreamcli"):
            # The project owns no domain name, so its id cannot be a reverse one: that warning
            # alone is expected.
            done = run("appstreamcli", "validate", "--no-net", metainfo)
            issues = [line for line in done.stdout.splitlines() if line[:2] in ("E:", "W:", "I:")]
            check(all("cid-desktopapp-is-not-rdns" in line for line in issues),
                  f"appstreamcli validate: {done.stdout.strip()}")
        desktop = at("share/applications/vexillantine.desktop")
        if shutil.which("desktop-file-validate"):
            done = run("desktop-file-validate", desktop)
            check(done.returncode == 0 and not done.stdout.strip(),
                  f"desktop-file-validate: {done.stdout.strip()}")
        entries = dict(line.split("=", 1) for line in read(desktop, "r").splitlines()
                       if "=" in line)
        check(entries.get("Icon") == "vexillantine", "the desktop entry's icon is not ours")
        check(entries.get("Exec", "").split()[0] == "vexillantine",
              "the desktop entry does not start the saver")
        print(f"install: {len(found)} files in place under a temporary prefix")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except Failure as f:
        print(f"FAIL: {f}", file=sys.stderr)
        sys.exit(1)
