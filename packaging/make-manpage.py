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
chapter, or type a reference. Two editions can be read side by side and locked to the same
chapter, and one passage shown in every installed edition at once. A click on a verse
number sets or clears a bookmark; bookmarks take labels, and verses take notes and
highlights in five colours, which belong to the verse and so show in every edition. The
text can be searched while typing, read aloud through speech\-dispatcher, printed or saved
as PDF, and a random verse drawn. Headings, footnotes and cross references are shown where
the edition has them. The World English Bible and the Reina\-Valera 1909 are shipped; more
editions come from a file, the download catalogue or any web address.
.PP
Notes, highlights and labels can be exported to a file, imported again, written out as
text, and kept in step between computers through a sync folder chosen in the settings.
.PP
The interface follows the desktop's language (English or Spanish).
"""

KEYS = r"""
.TP
.B Left\fR, \fBRight
The previous or the next chapter.
.TP
.B Ctrl+L
Go to a typed reference (\(lqjn 3:16\(rq, \(lqJuan 3,16\(rq); followed by
.B *
it opens the passage in every edition.
.TP
.B Alt+Left\fR, \fBAlt+Right
Back and forward through the places the pane has been.
.TP
.B Ctrl+F
Search.
.TP
.B Ctrl+plus\fR, \fBCtrl+minus\fR, \fBCtrl+0
The reading size larger, smaller, as it was.
.TP
.B Ctrl+C
Copy the selected verses with their reference.
.TP
.B Ctrl+Shift+S\fR, \fBCtrl+Shift+L
Split the view; lock the panes to the same chapter.
.TP
.B Ctrl+Shift+E
The verse (or the selected verses) in every installed edition.
.TP
.B Ctrl+Shift+B\fR, \fBCtrl+Shift+R\fR, \fBCtrl+,
The bookmarks, a random verse, the settings.
.TP
.B Ctrl+N
A note on the verse; \fBCtrl+Shift+N\fR lists every note.
.TP
.B Alt+1\fR ... \fBAlt+5\fR, \fBAlt+0
Highlight the verse in one of five colours; remove the highlight.
.TP
.B Ctrl+Shift+A\fR, \fBCtrl+Shift+X
Read the chapter aloud, pause and resume; stop reading.
.TP
.B Ctrl+P\fR, \fBCtrl+Shift+P
Print the chapter (both panes when split); save it as PDF.
.TP
.B Ctrl+Tab
Step through the verse numbers (\fBEnter\fR sets or clears the bookmark); the \fBMenu\fR
key or \fBShift+F10\fR opens the verse's menu.
"""

FILES = r"""
.TP
.I ~/.local/share/viravedad/
The reader's data, under
.B $XDG_DATA_HOME
when that is set:
.RS
.TP
.I bible.db
the working database: the editions, book names, bookmarks and labels, notes and
highlights;
.TP
.I bundled_editions.json
the record of the shipped editions merged into it;
.TP
.I settings.json
the look, the font and the places read, written at the first change;
.TP
.I window.json
where the window stood and the verse at the top of each pane, written when it closes;
.TP
.I reading.json
which headings, notes and marks are shown, written once one is changed;
.TP
.I speech.json
the voice, speed and continuation of reading aloud, written once one is changed;
.TP
.I readaloud.json
that reading aloud was used, so that later starts start its engine ahead, written once a
verse was read;
.TP
.I keep.json
the sync folder and this installation's id, written once a folder is chosen.
.RE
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
    out += [".SH KEYS", KEYS.strip(), ".SH ENVIRONMENT", ENVIRONMENT.strip(), ".SH FILES",
            FILES.strip(), ""]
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
