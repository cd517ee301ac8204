#!/usr/bin/env python3
"""Takes the screenshots in docs/shell/ with the same machinery as the end-to-end tests: the saver
at 1024 x 768 some seconds into its run, the information dialog, and the staff dialog over it.

    screenshots.py --saver build/bin/vexillantine [--out docs/shell] [--seconds 24]
"""

import argparse
import os
import sys
import time

import e2e


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--saver", required=True)
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "..",
                                                      "docs", "shell"))
    parser.add_argument("--seconds", type=float, default=24.0)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    server = e2e.XServer()
    try:
        saver = e2e.start_saver(server, args.saver)
        time.sleep(args.seconds)
        server.save_screenshot(os.path.join(args.out, "saver.png"))
        server.xdotool("key", "a")
        saver.wait_exit(2)

        dialog = e2e.Saver(server, args.saver)
        server.wait_for_window(e2e.INFO_TITLE)
        time.sleep(0.5)
        server.save_screenshot(os.path.join(args.out, "information-dialog.png"), e2e.DIALOG_CROP)
        server.xdotool("key", "Tab", "Return")
        server.wait_for_window(e2e.STAFF_TITLE)
        time.sleep(0.5)
        server.save_screenshot(os.path.join(args.out, "staff-dialog.png"), e2e.DIALOG_CROP)
        server.xdotool("key", "Escape")
        time.sleep(0.3)
        server.xdotool("key", "Escape")
        dialog.wait_exit(2)
    finally:
        for child in e2e.STARTED:
            child.stop()
        server.close()
    print(f"screenshots written to {os.path.abspath(args.out)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
