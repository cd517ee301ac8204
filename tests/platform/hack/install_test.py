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
    "share/applications/screensavers/vexillantine-hack.desktop",
    "share/metainfo/org.vexillantine.vexillantine.metainfo.xml",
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


def expected_from(build):
    """What an install of this build copies: the Wayland saver is built, and installed, where its
    libraries are found."""
    if os.path.exists(os.path.join(build, "bin", "vexillantine-wayland")):
        return EXPECTED | {"bin/vexillantine-wayland", "share/man/man6/vexillantine-wayland.6.gz"}
    return EXPECTED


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
        found, expected = files_under(prefix), expected_from(tree)
        check(found == expected, f"after installable: missing {sorted(expected - found)}, "
                                 f"unexpected {sorted(found - expected)}")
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
        expected = expected_from(args.build)
        wayland = "bin/vexillantine-wayland" in expected
        done = run("cmake", "--install", args.build, "--prefix", prefix)
        check(done.returncode == 0, f"cmake --install failed: {done.stderr.strip()}")
        found = files_under(prefix)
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
        for page in ("vexillantine.6", "vexillantine-hack.6"):
            check(gzip.decompress(read(at(f"share/man/man6/{page}.gz"))) ==
                  read(os.path.join(linux, page)), f"the man page {page} differs")
        check(read(at("share/doc/vexillantine/copyright")) ==
              read(os.path.join(args.source, "LICENSE")), "the licence differs")
        # Each page renders without complaint from the installed tree, under its own name.
        env = dict(os.environ, MANWIDTH="80", MANPATH=at("share/man"))
        programs = ["vexillantine", "vexillantine-hack"] + (["vexillantine-wayland"] if wayland else [])
        for program in programs:
            done = run("man", "--warnings", program, env=env)
            name = " ".join(done.stdout.split("SYNOPSIS")[0].split())
            check(done.returncode == 0 and f"NAME {program} - " in name,
                  f"man {program}: {done.returncode} {done.stderr.strip()} {name!r}")
            check(not done.stderr.strip(), f"man {program} warns: {done.stderr.strip()}")
        if wayland:
            done = run(at("bin/vexillantine-wayland"), "--version")
            check(done.returncode == 0 and done.stdout == f"vexillantine-wayland {version}\n",
                  f"the installed Wayland saver's --version: {done.returncode} {done.stdout!r}")
            check(gzip.decompress(read(at("share/man/man6/vexillantine-wayland.6.gz"))) ==
                  read(os.path.join(linux, "vexillantine-wayland.6")),
                  "the Wayland saver's man page differs")

        for n in ICON_SIZES:
            size = png_size(at(f"share/icons/hicolor/{n}x{n}/apps/vexillantine.png"))
            check(size == (n, n), f"the {n}x{n} icon is {size}")
        svg = at("share/icons/hicolor/scalable/apps/vexillantine.svg")
        done = run("xmllint", "--noout", svg)
        check(done.returncode == 0, f"the SVG icon: {done.stderr.strip()}")

        metainfo = at("share/metainfo/org.vexillantine.vexillantine.metainfo.xml")
        done = run("xmllint", "--noout", metainfo)
        check(done.returncode == 0, f"metainfo: {done.stderr.strip()}")
        check(f'<release version="{version}" date=' in read(metainfo, "r"),
              "the metainfo does not name this version")
        if shutil.which("appstreamcli"):
            done = run("appstreamcli", "validate", "--pedantic", "--no-net", metainfo)
            issues = [line for line in done.stdout.splitlines() if line[:2] in
                      ("E:", "W:", "I:", "P:")]
            check(done.returncode == 0 and not issues,
                  f"appstreamcli validate: {done.stdout.strip()}")

        def entry(rel):
            path = at(rel)
            if shutil.which("desktop-file-validate"):
                done = run("desktop-file-validate", path)
                # A reserved category (Screensaver) is no main one: validators hint at that.
                said = [line for line in done.stdout.splitlines() if ": hint: " not in line]
                check(done.returncode == 0 and not said,
                      f"desktop-file-validate {rel}: {done.stdout.strip()}")
            return dict(line.split("=", 1) for line in read(path, "r").splitlines()
                        if "=" in line)

        saver = entry("share/applications/vexillantine.desktop")
        check(saver.get("Icon") == "vexillantine", "the desktop entry's icon is not ours")
        check(saver.get("Exec", "").split()[0] == "vexillantine",
              "the desktop entry does not start the saver")
        check("Game" not in saver.get("Categories", "").split(";"),
              "the saver's desktop entry says it is a game")
        hack = entry("share/applications/screensavers/vexillantine-hack.desktop")
        # The path is the configured prefix's (the one the package installs to), not --prefix's.
        cache = read(os.path.join(args.build, "CMakeCache.txt"), "r").splitlines()
        configured = next(line.split("=", 1)[1] for line in cache
                          if line.startswith("CMAKE_INSTALL_PREFIX:"))
        check(hack.get("TryExec") == f"{configured}/libexec/xscreensaver/vexillantine-hack"
              and hack.get("Exec") == hack.get("TryExec") + " --root",
              f"the hack's entry runs {hack.get('Exec')!r}, tried as {hack.get('TryExec')!r}")
        check(hack.get("Categories") == "Screensaver;", "the hack's entry is no screen saver")
        print(f"install: {len(found)} files in place under a temporary prefix")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except Failure as f:
        print(f"FAIL: {f}", file=sys.stderr)
        sys.exit(1)
