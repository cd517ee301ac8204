#!/usr/bin/env python3
"""Checks the hack's settings description (what a manager's settings dialog reads): well-formed
(xmllint), shaped like the descriptions XScreenSaver's Debian package ships (the same elements and
attributes, the same conventions), and every command line it can produce understood by the hack.

    settings_test.py --hack build/bin/vexillantine-hack resources/linux/vexillantine-hack.xml
"""

import argparse
import collections
import glob
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

SHIPPED = "/usr/share/xscreensaver/config"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def vocabulary(paths):
    """Element name -> the attribute names it carries anywhere in the shipped files."""
    allowed = collections.defaultdict(set)
    for path in paths:
        for element in ET.parse(path).iter():
            allowed[element.tag].update(element.attrib)
    return allowed


def option_words(root):
    """The words each setting adds to the command line, as lists."""
    words = []
    for element in root.iter():
        for attribute in ("arg-set", "arg-unset"):
            if attribute in element.attrib:
                words.append(element.attrib[attribute].split())
        if element.tag == "number" and "arg" in element.attrib:
            low = element.attrib.get("low", "1")
            words.append(element.attrib["arg"].replace("%", low).split())
    return words


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--hack", required=True)
    ap.add_argument("description")
    args = ap.parse_args()

    lint = subprocess.run(["xmllint", "--noout", args.description], capture_output=True, text=True)
    check(lint.returncode == 0, f"xmllint: {lint.stderr.strip()}")

    shipped = sorted(glob.glob(os.path.join(SHIPPED, "*.xml")))
    check(shipped, f"no settings descriptions in {SHIPPED} (Debian package xscreensaver)")
    allowed = vocabulary(shipped)

    root = ET.parse(args.description).getroot()
    name = os.path.splitext(os.path.basename(args.description))[0]
    check(root.tag == "screensaver", f"root element <{root.tag}>, not <screensaver>")
    check(root.get("name") == name, f"name {root.get('name')!r} is not the file's name {name!r}")
    check(name == os.path.basename(args.hack), "the description is not named after the hack")
    check(root.get("_label"), "no _label")
    for element in root.iter():
        check(element.tag in allowed, f"<{element.tag}> appears in no shipped description")
        extra = set(element.attrib) - allowed[element.tag]
        check(not extra, f"<{element.tag}> has attributes no shipped one has: {sorted(extra)}")

    commands = root.findall("command")
    check(len(commands) == 1, f"{len(commands)} <command> elements")
    # The shipped hacks are told to draw on the (manager's) root window the same way.
    shipped_commands = collections.Counter(
        c.get("arg") for p in shipped for c in ET.parse(p).getroot().findall("command"))
    usual = shipped_commands.most_common(1)[0][0]
    check(commands[0].get("arg") == usual, f"command {commands[0].get('arg')!r}, not {usual!r}")

    description = root.find("_description")
    check(description is not None and description.text.strip(), "no _description")
    fps = [b for b in root.iter("boolean") if b.get("id") == "showfps"]
    shipped_fps = {b.get("arg-set") for p in shipped for b in ET.parse(p).getroot().iter("boolean")
                   if b.get("id") == "showfps"}
    check(len(fps) == 1 and fps[0].get("arg-set") in shipped_fps,
          f"no showfps boolean like the shipped ones ({sorted(shipped_fps)})")

    ids = [e.get("id") for e in root.iter() if e.get("id") is not None]
    check(len(ids) == len(set(ids)), f"ids repeat: {ids}")
    for select in root.iter("select"):
        options = select.findall("option")
        check(len(options) >= 2, f"select {select.get('id')} has {len(options)} options")
        check("arg-set" not in options[0].attrib,
              f"select {select.get('id')}: the first option (the default) adds words")
        for o in options:
            check(o.get("_label"), f"select {select.get('id')}: an option without a label")

    # Every command line the dialog can build is understood: the hack then only fails to find a
    # display (status 1), never refuses its arguments (status 2).
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XSCREENSAVER_WINDOW")}
    base = commands[0].get("arg").split()
    lines = [base] + [base + w for w in option_words(root)]
    lines.append(base + [word for w in option_words(root) for word in w])
    for line in lines:
        done = subprocess.run([args.hack, *line], env=env, capture_output=True, text=True,
                              timeout=10)
        check(done.returncode == 1 and "cannot open display" in done.stderr,
              f"{' '.join(line)}: status {done.returncode}, {done.stderr.strip()!r}")
    print(f"settings description: well-formed, shaped like {len(shipped)} shipped ones, "
          f"{len(lines)} command lines understood")


if __name__ == "__main__":
    try:
        main()
    except Failure as f:
        print(f"FAIL: {f}", file=sys.stderr)
        sys.exit(1)
