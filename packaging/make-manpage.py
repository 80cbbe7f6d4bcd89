#!/usr/bin/env python3
"""Writes the manual page, packaging/viravedad.1, from the program's own --help text.

    make-manpage.py --exe PATH/viravedad            rewrite the page
    make-manpage.py --exe PATH/viravedad --check    fail when the page differs

The synopsis, the one-line description and the options come from `viravedad --help` (in
English), the version from `viravedad --version`, the date from the newest entry of
packaging/changelog; the sections the help has no room for are kept here. So the page and
--help cannot drift apart: a changed help text fails the check until the page is rewritten.
"""

import argparse
import email.utils
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.realpath(__file__))
PAGE = os.path.join(HERE, "viravedad.1")
CHANGELOG = os.path.join(HERE, "changelog")

DESCRIPTION = r"""
.B viravedad
shows scripture as flowing text with numbered verses: pick an edition, a book and a
chapter. Two editions can be read side by side and locked to the same chapter; a click on
a verse number sets or clears a bookmark; the text can be searched while typing and a
random verse drawn. The World English Bible and the Reina\-Valera 1909 are shipped; more
editions come from a file, the download catalogue or any web address.
.PP
The interface follows the desktop's language (English or Spanish).
"""

FILES = r"""
.TP
.I ~/.local/share/viravedad/
The reader's data: the working database of editions and bookmarks
.RI ( bible.db ),
the settings
.RI ( settings.json )
and the record of the shipped editions applied. Under
.B $XDG_DATA_HOME
when that is set.
.TP
.I /usr/share/viravedad/
The shipped editions, the reading font and the icon.
"""

ENVIRONMENT = r"""
.TP
.B VIRAVEDAD_DOWNLOAD_BASE_URL
The address of the download catalogue (ending with a slash), in place of the built\-in one;
for catalogues hosted elsewhere.
"""


def escape(text):
    """Plain text as roff: backslashes and hyphens escaped, no line starting a request."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text.startswith((".", "'")) else text


def run(exe, option):
    env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
           "HOME": "/nonexistent", "QT_QPA_PLATFORM": "offscreen"}
    done = subprocess.run([exe, option], env=env, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        sys.exit(f"{exe} {option} ended with {done.returncode}: {done.stderr}")
    return done.stdout


def page(exe):
    help_lines = run(exe, "--help").rstrip("\n").split("\n")
    version = run(exe, "--version").strip()
    usage = re.fullmatch(r"Usage: \S+ (.*)", help_lines[0])
    if not usage or len(help_lines) < 3 or help_lines[2] != "":
        sys.exit(f"--help does not start with a usage line, a summary and a blank line: "
                 f"{help_lines[:3]}")
    summary = help_lines[1]
    options, closing = [], []
    for line in help_lines[3:]:
        option = re.fullmatch(r"  (\S.*?)  +(\S.*)", line)
        if option:
            options.append(option.groups())
        elif line.strip():
            closing.append(line.strip())
    with open(CHANGELOG, encoding="utf-8") as changelog:
        stamp = re.search(r"^ -- .*?  (.+)$", changelog.read(), re.M).group(1)
    date = email.utils.parsedate_to_datetime(stamp).strftime("%Y-%m-%d")

    # The summary line names the program; the NAME line takes what follows its comma.
    name_line = summary.split(", ", 1)[-1].rstrip(".")
    out = [
        '.\\" Written by packaging/make-manpage.py from "viravedad --help"; do not edit.',
        f'.TH VIRAVEDAD 1 "{date}" "{escape(version)}" "User Commands"',
        ".SH NAME",
        f"viravedad \\- {escape(name_line)}",
        ".SH SYNOPSIS",
        ".B viravedad",
        escape(usage.group(1)),
        ".SH DESCRIPTION",
        DESCRIPTION.strip(),
        ".SH OPTIONS",
    ]
    for names, text in options:
        out += [".TP", ".B " + escape(names), escape(text[0].upper() + text[1:]) + "."]
    if closing:
        out += [".PP", escape(" ".join(closing))]
    out += [".SH ENVIRONMENT", ENVIRONMENT.strip(), ".SH FILES", FILES.strip(), ""]
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--check", action="store_true")
    options = parser.parse_args()
    text = page(os.path.abspath(options.exe))
    if options.check:
        current = open(PAGE, encoding="utf-8").read() if os.path.exists(PAGE) else ""
        if current != text:
            print(f"{PAGE} is not what --help gives (packaging/make-manpage.py --exe ... "
                  "rewrites it)")
            return 1
        return 0
    with open(PAGE, "w", encoding="utf-8") as out:
        out.write(text)
    print(f"wrote {PAGE}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
