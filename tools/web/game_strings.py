#!/usr/bin/python3
"""The strings the game can draw: every string literal in its sources, as the Shift-JIS bytes the
game hands to TextOut, and the characters the web page's subset fonts must therefore hold.

usage: game_strings.py --root SRC --hex FILE     one line per literal with a byte above 0x7F, in hex
       game_strings.py --root SRC --chars FILE   every character to keep: printable ASCII (numbers
                                                 and formats) and each literal's characters
"""
import argparse
import pathlib
import sys

# The folders the game's code lives in (its own CMake glob).
GAME_DIRS = ("game", "actors", "display", "player", "stage", "effects", "bosses")

SIMPLE_ESCAPES = {"n": 10, "t": 9, "r": 13, "0": 0, "\\": 92, '"': 34, "'": 39, "a": 7, "b": 8,
                  "f": 12, "v": 11, "?": 63}


def literal_bytes(text, i):
    """The bytes of the literal whose opening quote is at i, and the index after its closing one."""
    out = bytearray()
    i += 1
    while text[i] != '"':
        c = text[i]
        if c == "\n":
            raise ValueError("newline inside a string literal")
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        e = text[i + 1]
        if e == "x":
            j = i + 2
            while j < len(text) and text[j] in "0123456789abcdefABCDEF":
                j += 1
            out.append(int(text[i + 2:j], 16) & 0xFF)
            i = j
        elif e in "01234567":
            j = i + 1
            while j < i + 4 and text[j] in "01234567":
                j += 1
            out.append(int(text[i + 1:j], 8) & 0xFF)
            i = j
        else:
            out.append(SIMPLE_ESCAPES[e])
            i += 2
    return bytes(out), i + 1


def literals(text):
    """Every string literal of a C++ source, adjacent ones joined as the compiler joins them."""
    found = []
    i, n = 0, len(text)
    joining = False
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            i = text.find("*/", i + 2) + 2
        elif c == "'":
            j = i + 1
            while text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            joining = False
        elif c == '"':
            if i > 0 and text[i - 1] == "R":
                raise ValueError("raw string literals are not read")
            value, i = literal_bytes(text, i)
            if joining:
                found[-1] += value
            else:
                found.append(value)
            joining = True
        else:
            if not c.isspace():
                joining = False
            i += 1
    return found


def game_literals(root):
    out = []
    for d in GAME_DIRS:
        for path in sorted((root / d).rglob("*")):
            if path.suffix in (".cpp", ".h"):
                try:
                    out += literals(path.read_text(encoding="utf-8"))
                except (ValueError, IndexError, KeyError) as e:
                    sys.exit(f"game_strings.py: {path}: {e}")
    return out


def wide_literals(root):
    return sorted({s for s in game_literals(root) if any(b > 0x7F for b in s)})


def main_chars(root, path):
    """Writes every character to keep: printable ASCII, then each game string's characters."""
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for s in wide_literals(root):
        try:
            chars |= set(s.decode("cp932"))
        except UnicodeDecodeError as e:
            sys.exit(f"game_strings.py: a game string is not Shift-JIS: {s.hex()} ({e})")
    path.write_text("".join(sorted(chars)), encoding="utf-8")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True, type=pathlib.Path, help="the tree's src folder")
    p.add_argument("--hex", type=pathlib.Path)
    p.add_argument("--chars", type=pathlib.Path)
    a = p.parse_args()
    if a.hex:
        a.hex.write_text("".join(s.hex() + "\n" for s in wide_literals(a.root)))
    if a.chars:
        main_chars(a.root, a.chars)


if __name__ == "__main__":
    main()
