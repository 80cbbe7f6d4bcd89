#!/usr/bin/env python3
"""Fails when a Qt Linguist catalogue has an entry without a finished translation, or a
translation that drops or adds a %n placeholder of its source."""
import re
import sys
import xml.etree.ElementTree as ET

PLACEHOLDER = re.compile(r"%\d")


def problems(path):
    found = []
    root = ET.parse(path).getroot()
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source") or ""
            translation = message.find("translation")
            text = translation.text if translation is not None else None
            if translation is None or translation.get("type") in ("unfinished", "obsolete", "vanished") \
                    or not text:
                found.append(f"{name}: untranslated: {source!r}")
            elif sorted(PLACEHOLDER.findall(source)) != sorted(PLACEHOLDER.findall(text)):
                found.append(f"{name}: placeholders differ: {source!r} -> {text!r}")
    return found


def main():
    failed = False
    for path in sys.argv[1:]:
        for problem in problems(path):
            print(f"{path}: {problem}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
