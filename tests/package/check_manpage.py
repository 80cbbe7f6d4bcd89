#!/usr/bin/env python3
"""The manual page says what --help says, and man reads it without a warning.

    check_manpage.py --exe PATH/viravedad

Runs packaging/make-manpage.py --check against the built program (the page in the source
tree must be the one its --help gives), then man --warnings -l and lexgrog (the whatis
line lintian reads) on it. Skips (status 77) without man-db.
"""

import argparse
import os
import shutil
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
PAGE = os.path.join(TOP, "packaging", "viravedad.1")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    options = parser.parse_args()
    made = subprocess.run([sys.executable, os.path.join(TOP, "packaging", "make-manpage.py"),
                           "--exe", options.exe, "--check"], capture_output=True, text=True)
    if made.returncode != 0:
        print(f"FAIL: {made.stdout}{made.stderr}")
        return 1
    if not shutil.which("man") or not shutil.which("lexgrog"):
        print("The page matches --help; man-db is not installed: the rest skipped")
        return 77
    shown = subprocess.run(["man", "--warnings", "-l", PAGE], capture_output=True, text=True,
                           env=dict(os.environ, MANWIDTH="80"))
    if shown.returncode != 0 or shown.stderr.strip():
        print(f"FAIL: man -l: {shown.returncode}\n{shown.stderr}")
        return 1
    whatis = subprocess.run(["lexgrog", PAGE], capture_output=True, text=True)
    if whatis.returncode != 0:
        print(f"FAIL: lexgrog finds no whatis line: {whatis.stdout}{whatis.stderr}")
        return 1
    print(f"The page matches --help and reads cleanly: {whatis.stdout.strip()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
