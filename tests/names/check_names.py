#!/usr/bin/env python3
"""Every value-parameterised GoogleTest case must have a readable name from its suite's name
generator (INSTANTIATE_TEST_SUITE_P's fourth argument): without one, GoogleTest numbers the cases,
and a failure says ".../3" instead of what was tested.

usage: check_names.py PROGRAM...   (the test programs; lists their tests, runs none)"""

import re
import subprocess
import sys


def unnamed_cases(listing):
    """Full names of the parameterised cases in a --gtest_list_tests listing named by an index."""
    found, suite = [], ""
    for line in listing.splitlines():
        if not line.startswith(" "):
            suite = line.split("#")[0].strip()
            continue
        name, _, comment = line.strip().partition("#")
        name = name.strip()
        if "GetParam()" in comment and re.search(r"/[0-9]+$", name):
            found.append(suite + name)
    return found


def main(programs):
    if not programs:
        sys.exit(__doc__)
    bad = []
    for program in programs:
        done = subprocess.run([program, "--gtest_list_tests"], capture_output=True, text=True,
                              timeout=60)
        if done.returncode != 0:
            print(f"{program}: --gtest_list_tests failed: {done.stderr.strip()}")
            return 1
        bad += unnamed_cases(done.stdout)
    for name in bad:
        print(f"numbered, not named (give INSTANTIATE_TEST_SUITE_P a name generator): {name}")
    print(f"{len(programs)} programs listed; {len(bad)} parameterised cases without a name")
    return 1 if bad else 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["--self-test"]:
        sample = ("Sizes/PngRoundTrip.\n  Pixels/OnePixel  # GetParam() = 12-byte object <...>\n"
                  "Messages/Closing.\n  Ends/3  # GetParam() = 2\n"
                  "Plain.\n  Case2\n  Run/2\n")
        assert unnamed_cases(sample) == ["Messages/Closing.Ends/3"], unnamed_cases(sample)
        sys.exit(0)
    sys.exit(main(sys.argv[1:]))
