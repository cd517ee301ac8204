#!/usr/bin/env python3
"""`cmake --install` into a temporary prefix: every file in its place and nothing else, each one
what its source says (the settings description, the man page, the icons), the programs runnable
from there, the desktop entry and metainfo valid. With --half-built: a tree of its own where only
the saver was built, whose install must copy nothing and name the target that builds the rest;
that target then builds it all, and the install goes through.

    install_test.py --build build --source . [--half-built]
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


def run(*cmd, timeout=60, **kw):
    return subprocess.run(list(cmd), capture_output=True, text=True, timeout=timeout, **kw)


def files_under(prefix):
    found = set()
    for folder, _, files in os.walk(prefix):
        for f in files:
            found.add(os.path.relpath(os.path.join(folder, f), prefix))
    return found


def png_size(path):
    data = read(path)
    check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")


def half_built(build, source):
    work = tempfile.mkdtemp(prefix="vex-half-built-")
    try:
        tree, prefix = os.path.join(work, "build"), os.path.join(work, "prefix")
        # No build type: only what gets built matters here, and unoptimised it builds in seconds.
        done = run("cmake", "-S", source, "-B", tree, "-DVEX_TESTS=OFF", "-DVEX_BENCH=OFF")
        check(done.returncode == 0, f"configuring a tree of its own failed: {done.stderr.strip()}")
        # The saver as `./run` leaves it, and nothing else the install copies.
        os.makedirs(os.path.join(tree, "bin"), exist_ok=True)
        shutil.copy2(os.path.join(build, "bin", "vexillantine"), os.path.join(tree, "bin"))
        done = run("cmake", "--install", tree, "--prefix", prefix)
        check(done.returncode != 0, "the install went through with the hack not built")
        said = " ".join(done.stderr.split())
        check("vexillantine-hack has not been built" in said and "--target installable" in said,
              f"the install does not say what is missing and what builds it: {said}")
        copied = files_under(prefix)
        check(not copied, f"the failed install copied {sorted(copied)}")

        done = run("cmake", "--build", tree, "--target", "installable", "-j", "8", timeout=600)
        check(done.returncode == 0, f"building installable failed: {done.stdout[-2000:]}")
        done = run("cmake", "--install", tree, "--prefix", prefix)
        check(done.returncode == 0, f"the install after installable failed: {done.stderr.strip()}")
        found = files_under(prefix)
        check(found == EXPECTED, f"after installable: missing {sorted(EXPECTED - found)}, "
                                 f"unexpected {sorted(found - EXPECTED)}")
        print("install: a half-built tree installs nothing and names installable, which builds "
              f"the {len(found)} files")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--build", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--half-built", action="store_true")
    args = ap.parse_args()
    if args.half_built:
        half_built(args.build, args.source)
        return
    linux = os.path.join(args.source, "resources", "linux")

    prefix = tempfile.mkdtemp(prefix="vex-install-")
    try:
        done = run("cmake", "--install", args.build, "--prefix", prefix)
        check(done.returncode == 0, f"cmake --install failed: {done.stderr.strip()}")
        found = files_under(prefix)
        check(found == EXPECTED, f"missing {sorted(EXPECTED - found)}, unexpected "
                                 f"{sorted(found - EXPECTED)}")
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
