#!/usr/bin/env python3
"""The Debian package as a distribution would take it, read without installing it.

    check_deb_contents.py --deb-dir DIR

On DIR/viravedad_*.deb: lintian -E -I --pedantic reports no error, warning or information
that the package does not override with its reason (pedantic notes are shown); the
program is built with Debian's hardening (PIE, full RELRO with bind-now, stack protector,
fortified functions); the changelog, the manual page (read by man without a warning), the
copyright file and every icon size are in place; the copyright file names files of the
source tree and holds the font's licence in full (so no copy of it is shipped) and the
editions' status; the package's version is the changelog's and the metainfo's newest
release. Skips (status 77) when no package was made
(scripts/dev package) or lintian is missing.
"""

import argparse
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--deb-dir", required=True)
    options = parser.parse_args()
    packages = sorted(glob.glob(os.path.join(options.deb_dir, "viravedad_*.deb")))
    if not packages:
        print(f"No Debian package in {options.deb_dir} (scripts/dev package): skipped")
        return SKIP
    if not shutil.which("lintian"):
        print("lintian is not installed: skipped (it comes with scripts/dev's packages)")
        return SKIP
    deb = packages[-1]
    failures = []

    lint = subprocess.run(["lintian", "-E", "-I", "--pedantic", "--tag-display-limit", "0",
                           deb],
                          capture_output=True, text=True)
    findings = [line for line in lint.stdout.splitlines() if re.match(r"[A-Z]: ", line)]
    for line in findings:
        print(line)
    failures += [f"lintian: {line}" for line in findings if line[0] in "EWI"]
    if lint.returncode != 0 and not findings:
        failures.append(f"lintian ended with {lint.returncode}: {lint.stderr[-2000:]}")

    members = subprocess.run(["ar", "t", deb], capture_output=True, text=True).stdout.split()
    if "data.tar.xz" not in members:
        failures.append(f"the package's files are not xz-compressed: {members}")

    with tempfile.TemporaryDirectory(prefix="viravedad-deb-") as tmp:
        subprocess.run(["dpkg-deb", "-x", deb, tmp], check=True)
        program = os.path.join(tmp, "usr/bin/viravedad")
        dynamic = subprocess.run(["readelf", "-W", "-d", "-l", program], capture_output=True,
                                 text=True, check=True).stdout
        symbols = subprocess.run(["readelf", "-W", "--dyn-syms", program], capture_output=True,
                                 text=True, check=True).stdout
        hardening = {
            "PIE": re.search(r"FLAGS_1\).*\bPIE\b", dynamic),
            "RELRO": "GNU_RELRO" in dynamic,
            "bind-now": re.search(r"\(FLAGS\).*\bBIND_NOW\b|FLAGS_1\).*\bNOW\b", dynamic),
            "stack protector": "__stack_chk_fail" in symbols,
            "fortified functions": re.search(r"__\w+_chk\b", symbols.replace("__stack_chk_fail",
                                                                            "")),
        }
        failures += [f"the program is built without {name}" for name, present in
                     hardening.items() if not present]

        # The modules the program loads at their first use, beside /usr/bin's program.
        for module in ("speech", "print"):
            if not glob.glob(os.path.join(tmp, f"usr/lib/*/viravedad/libviravedad_{module}.so")):
                failures.append(f"libviravedad_{module}.so not in usr/lib/<triplet>/viravedad")

        doc = os.path.join(tmp, "usr/share/doc/viravedad")
        for path in ["usr/share/doc/viravedad/changelog.gz", "usr/share/doc/viravedad/copyright",
                     "usr/share/man/man1/viravedad.1.gz",
                     "usr/share/lintian/overrides/viravedad",
                     "usr/share/icons/hicolor/scalable/apps/viravedad.svg"] + \
                [f"usr/share/icons/hicolor/{n}x{n}/apps/viravedad.png" for n in ICON_SIZES]:
            if not os.path.isfile(os.path.join(tmp, path)):
                failures.append(f"{path} not in the package")
        page = os.path.join(tmp, "usr/share/man/man1/viravedad.1.gz")
        if os.path.isfile(page):
            shown = subprocess.run(["man", "--warnings", "-l", page], capture_output=True,
                                   text=True, env=dict(os.environ, MANWIDTH="80"))
            if shown.returncode != 0 or shown.stderr.strip() or "--help" not in shown.stdout:
                failures.append(f"man -l {page}: {shown.returncode}\n{shown.stderr}")

        # The copyright file describes the source: each Files: pattern names files of the
        # source tree; the font's licence is there in full, so the package has no copy.
        copyright_text = open(os.path.join(doc, "copyright"), encoding="utf-8").read()
        source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
        for line in re.findall(r"^Files: (.*)$", copyright_text, re.M):
            for pattern in line.split():
                if pattern != "*" and not glob.glob(os.path.join(source, pattern)):
                    failures.append(f"copyright: Files: {pattern} names nothing in the source")
        if "SIL OPEN FONT LICENSE Version 1.1" not in copyright_text:
            failures.append("copyright: the font's licence is not there in full")
        if "trademark" not in copyright_text:
            failures.append("copyright: the World English Bible's name is not stated")
        stray = [os.path.relpath(os.path.join(r, n), tmp) for r, _, names in os.walk(tmp)
                 for n in names if n == "OFL.txt"]
        if stray:
            failures.append(f"the package carries {stray}, a copy of what copyright holds")

        version = subprocess.run(["dpkg-deb", "-f", deb, "Version"], capture_output=True,
                                 text=True, check=True).stdout.strip()
        newest = None
        if os.path.isfile(os.path.join(doc, "changelog.gz")):
            with gzip.open(os.path.join(doc, "changelog.gz"), "rt", encoding="utf-8") as log:
                newest = re.match(r"viravedad \(([^)]+)\)", log.read())
        if not newest or newest.group(1) != version:
            failures.append(f"the changelog's newest entry is not {version}")
        metainfo = open(os.path.join(tmp, "usr/share/metainfo/"
                                          "io.github.viravedad.ViraVedad.metainfo.xml")).read()
        release = re.search(r'<release version="([^"]+)"', metainfo)
        if not release or release.group(1) != version:
            failures.append(f"the metainfo's newest release is not {version}")

    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print(f"{os.path.basename(deb)}: lintian clean, hardened, documents and icons in place")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
