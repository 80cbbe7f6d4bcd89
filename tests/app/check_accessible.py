#!/usr/bin/env python3
"""The running program as a screen reader sees it, through the AT-SPI accessibility bus.

    check_accessible.py --exe BUILD/bin/viravedad --resources SOURCE/resources

Starts a private D-Bus session and an Xvfb server, a copy of the built program beside a copy
of the shipped editions in an empty temporary folder, and reads its accessibility tree:

- every button, selector, slider, spin box, check box and text field has a name made of
  words, never a bare glyph;
- the reading pane exposes the chapter's text through the text interface;
- each selector of a pane is labelled by what it selects ("Book", its value "Genesis"),
  and the chapter counters of the bar are named in words ("Chapter 1 of 50");
- one Tab leaves the text, and Ctrl+Tab reaches its verse numbers (Qt gives a text view no
  link objects: the numbers are reached as selections of the text, with their link target);
- Tab visits every focusable control of the main window exactly once per round, top to
  bottom and left to right, both with one pane and with two;
- the dialogs of the bar, opened from the keyboard, name their controls too.

Prints the Tab order found and a list of every failure. Skips (status 77) when pyatspi,
dbus-run-session, Xvfb or xdotool is missing.
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
SYSTEM_PYTHON = "/usr/bin/python3"


def skip(message):
    print(f"{message}: skipped (it comes with scripts/dev's packages)")
    sys.exit(SKIP)


def outer(options):
    """Re-runs this script inside a private session bus."""
    try:
        import pyatspi  # noqa: F401
        python = sys.executable
    except ImportError:
        # pyatspi is a Debian package for the system's interpreter, which may not be the
        # first python3 on the PATH.
        probe = subprocess.run([SYSTEM_PYTHON, "-c", "import pyatspi"], capture_output=True) \
            if os.path.exists(SYSTEM_PYTHON) else None
        if probe is None or probe.returncode != 0:
            skip("python3-pyatspi is not installed")
        python = SYSTEM_PYTHON
    for tool in ("dbus-run-session", "Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            skip(f"{tool} is not installed")
    if not os.path.exists(options.exe):
        print(f"FAIL: no program at {options.exe}")
        return 1
    command = ["dbus-run-session", "--", python, os.path.realpath(__file__), "--inner",
               "--exe", options.exe, "--resources", options.resources]
    return subprocess.run(command, timeout=600).returncode


# ---------------------------------------------------------------- inside the session

WORD = re.compile(r"[A-Za-z]{2,}")


class Checker:
    def __init__(self, pyatspi):
        self.at = pyatspi
        self.failures = []
        role = pyatspi
        # The roles a reader operates; each needs a name that says what it is for.
        self.named_roles = {role.ROLE_PUSH_BUTTON, role.ROLE_TOGGLE_BUTTON, role.ROLE_COMBO_BOX,
                            role.ROLE_SLIDER, role.ROLE_SPIN_BUTTON, role.ROLE_CHECK_BOX,
                            role.ROLE_RADIO_BUTTON, role.ROLE_ENTRY, role.ROLE_PASSWORD_TEXT,
                            role.ROLE_LIST, role.ROLE_LIST_BOX, role.ROLE_TEXT,
                            role.ROLE_DOCUMENT_TEXT, role.ROLE_PROGRESS_BAR}
        # Their children (list rows, combo popups, menus) are items, not controls.
        self.leaf_roles = {role.ROLE_COMBO_BOX, role.ROLE_LIST, role.ROLE_LIST_BOX,
                           role.ROLE_TABLE, role.ROLE_TREE, role.ROLE_MENU, role.ROLE_TEXT,
                           role.ROLE_DOCUMENT_TEXT, role.ROLE_SCROLL_BAR}

    def fail(self, message):
        self.failures.append(message)
        print(f"FAIL: {message}", flush=True)

    def walk(self, node, path=()):
        """(path, accessible) for every showing object under node, controls' items left out."""
        try:
            states = node.getState()
            role = node.getRole()
        except Exception:  # an object gone while walking
            return
        if not states.contains(self.at.STATE_SHOWING):
            return
        yield path, node
        if role in self.leaf_roles:
            return
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                yield from self.walk(child, path + (i,))

    def describe(self, node):
        extents = node.queryComponent().getExtents(self.at.DESKTOP_COORDS)
        return (f"{node.getRoleName()} '{node.name}' at "
                f"{extents.x},{extents.y} {extents.width}x{extents.height}")

    def check_names(self, root, where):
        named = 0
        for _, node in self.walk(root):
            if node.getRole() not in self.named_roles:
                continue
            named += 1
            if not WORD.search(node.name or ""):
                self.fail(f"{where}: {self.describe(node)} has no name made of words "
                          f"(description '{node.description}')")
            # A selector's name is its current item; what it selects is in its description.
            if node.getRole() == self.at.ROLE_COMBO_BOX and not WORD.search(node.description):
                self.fail(f"{where}: {self.describe(node)} has no description saying what "
                          "it selects")
        return named

    def labels(self, node):
        """The names of the objects that label node (its labelled-by relations)."""
        names = []
        for relation in node.getRelationSet():
            if relation.getRelationType() != self.at.RELATION_LABELLED_BY:
                continue
            for i in range(relation.getNTargets()):
                names.append(relation.getTarget(i).name)
        return names

    def check_reading_controls(self, root, where):
        """The pane selectors are labelled ("Book: Genesis") and the bar's chapter counters
        say what they count."""
        selectors = 0
        for _, node in self.walk(root):
            if node.getRole() != self.at.ROLE_COMBO_BOX or \
                    "pane" not in (node.description or ""):
                continue
            selectors += 1
            labels = self.labels(node)
            print(f"  {'/'.join(labels) or '(no label)'}: {node.name}")
            if not any(label in ("Edition", "Book", "Chapter") for label in labels):
                self.fail(f"{where}: {self.describe(node)} has no label saying what it "
                          f"selects (labelled by {labels})")
        if selectors < 3:
            self.fail(f"{where}: {selectors} pane selectors found, 3 at least expected")
        counters = [n.name for _, n in self.walk(root) if n.getRole() == self.at.ROLE_LABEL and
                    re.fullmatch(r"Chapter \d+ of \d+", n.name or "")]
        print(f"  chapter counters: {counters}")
        if len(counters) < 2:
            self.fail(f"{where}: the chapter counters are not named in words "
                      f"('Chapter 1 of 50'), found {counters}")

    def focusable(self, root):
        states_needed = (self.at.STATE_FOCUSABLE, self.at.STATE_ENABLED, self.at.STATE_SHOWING,
                         self.at.STATE_VISIBLE)
        found = {}
        for path, node in self.walk(root):
            states = node.getState()
            # Scroll bars take the focus from a click only; the text scrolls with its keys.
            if node.getRole() == self.at.ROLE_SCROLL_BAR:
                continue
            if all(states.contains(s) for s in states_needed):
                found[path] = node
        return found

    def focused(self, root, candidates=None):
        """The focused object; looked for among candidates ({path: node}) first, as a walk
        of the whole tree over the bus is slow."""
        for path, node in (candidates or {}).items():
            if node.getState().contains(self.at.STATE_FOCUSED):
                return path, node
        for path, node in self.walk(root):
            if node.getState().contains(self.at.STATE_FOCUSED):
                return path, node
        return None, None


def wait_for(what, probe, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.2)
    raise TimeoutError(what)


def key(name):
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
    time.sleep(0.1)


def settled_focus(checker, frame, candidates=None):
    """The focused control once two looks a moment apart agree: a loaded machine may not
    have handled the key yet."""
    last = checker.focused(frame, candidates)
    for _ in range(20):
        time.sleep(0.1)
        now = checker.focused(frame, candidates)
        if now[0] == last[0] and now[0] is not None:
            return now
        last = now
    return last


def tab_round(checker, frame, candidates, presses_max=400):
    """The controls the focus visits with Tab, in order, for one whole round.

    One Tab leaves the text: its verse numbers are reached with Ctrl+Tab instead."""
    sequence = []
    nodes = {}
    for _ in range(presses_max):
        key("Tab")
        path, node = settled_focus(checker, frame, candidates)
        if path is None:
            checker.fail("Tab left the focus on nothing the window shows")
            return sequence, nodes
        if sequence and sequence[-1] == path:
            # A loaded machine may not have handled the key yet: look again a moment later.
            time.sleep(1)
            path, node = settled_focus(checker, frame, candidates)
            if sequence[-1] == path:
                checker.fail(f"Tab stays on {checker.describe(node)}")
        if not sequence or sequence[-1] != path:
            sequence.append(path)
            nodes[path] = node
        # One round: back at the first control reached, coming from another one.
        if len(sequence) > 1 and path == sequence[0]:
            return sequence[:-1], nodes
    checker.fail(f"Tab did not come back to where it started within {presses_max} presses")
    return sequence, nodes


def box(node, at):
    """x, y, width and height on the screen."""
    e = node.queryComponent().getExtents(at.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def check_order(checker, frame, label, regions):
    """One Tab round visits each focusable control once, in reading order within regions.

    regions(node) names the part of the window a control belongs to (a pane, the bar);
    the round must take the regions one after another, each top to bottom and left to
    right."""
    expected = checker.focusable(frame)
    sequence, nodes = tab_round(checker, frame, expected)
    # Start the listing at the top-left control of the first region, where a reader starts:
    # the leftmost of those in the top row.
    if sequence:
        boxes = {path: box(nodes[path], checker.at) for path in sequence}
        region = min(regions(nodes[path]) for path in sequence)
        candidates = [path for path in sequence if regions(nodes[path]) == region]
        top = min(candidates, key=lambda path: boxes[path][1])
        row = [path for path in candidates
               if boxes[path][1] < boxes[top][1] + boxes[top][3] / 2]
        first = sequence.index(min(row, key=lambda path: boxes[path][0]))
        sequence = sequence[first:] + sequence[:first]
    print(f"Tab order, {label}:")
    for i, path in enumerate(sequence, 1):
        print(f"  {i:2}. {checker.describe(nodes[path])}")
    for path, node in expected.items():
        if path not in nodes:
            checker.fail(f"{label}: Tab never reaches {checker.describe(node)}")
    if len(set(sequence)) != len(sequence):
        checker.fail(f"{label}: Tab visits a control twice in one round")
    for a, b in zip(sequence, sequence[1:]):
        na, nb = nodes[a], nodes[b]
        ra, rb = regions(na), regions(nb)
        if ra != rb:
            if rb < ra:
                checker.fail(f"{label}: Tab goes back from {checker.describe(na)} to "
                             f"{checker.describe(nb)}")
            continue
        ax, ay, aw, ah = box(na, checker.at)
        bx, by, bw, bh = box(nb, checker.at)
        same_row = by < ay + ah and ay < by + bh
        if same_row and bx <= ax or not same_row and by + bh / 2 <= ay + ah / 2:
            checker.fail(f"{label}: Tab goes from {checker.describe(na)} back to "
                         f"{checker.describe(nb)}")
    return sequence, nodes


def check_verse_numbers(checker, frame):
    """Ctrl+Tab from the text reaches its verse numbers, one after another, as selections of
    the text whose link target says which verse. Qt exposes no link objects (the hypertext
    interface) inside a text view; that is noted, not failed."""
    at = checker.at
    text_node = None
    for _ in range(60):
        _, node = settled_focus(checker, frame)
        if node is not None and node.getRole() in (at.ROLE_TEXT, at.ROLE_LABEL,
                                                   at.ROLE_DOCUMENT_TEXT) and \
                "In the beginning" in node.queryText().getText(0, 200):
            text_node = node
            break
        key("Tab")
    if text_node is None:
        checker.fail("Tab never reaches the chapter text")
        return
    try:
        links = text_node.queryHypertext().getNLinks()
        print(f"Verse numbers: {links} link objects")
    except NotImplementedError:
        print("Verse numbers: no link objects (Qt's text view has no hypertext interface)")
    # The edition's note marks are links too, between the numbers.
    selected = []
    for _ in range(6):
        key("ctrl+Tab")
        time.sleep(0.2)
        text = text_node.queryText()
        if text.getNSelections() < 1:
            break
        start, end = text.getSelection(0)
        selected.append(text.getText(start, end).strip())
    print(f"Ctrl+Tab selects: {selected}")
    if [s for s in selected if s.isdigit()][:2] != ["1", "2"]:
        checker.fail(f"Ctrl+Tab from the text does not step through its verse numbers "
                     f"(selected {selected})")


def press(checker, frame, name):
    """Tabs to the control with this name and presses Space on it."""
    candidates = checker.focusable(frame)
    for _ in range(200):
        _, node = settled_focus(checker, frame, candidates)
        if node is not None and node.name == name:
            key("space")
            return True
        key("Tab")
    checker.fail(f"Tab never reaches '{name}'")
    return False


def start_xvfb():
    """An X server of our own on a free display.

    The display is chosen here and claimed through the server's lock file: other test runs
    on the machine start servers of their own at the same time."""
    for number in random.sample(range(200, 1000), 20):
        display = f":{number}"
        if os.path.exists(f"/tmp/.X{number}-lock") or \
                os.path.exists(f"/tmp/.X11-unix/X{number}"):
            continue
        # -noreset: a server resets when its last client leaves, and refuses connections
        # while it does; the probe below is such a client, and the program came in during
        # the reset on a loaded machine.
        server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp", "-noreset"], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while server.poll() is None and time.monotonic() < deadline:
            answer = subprocess.run(["xdotool", "getmouselocation"], capture_output=True,
                                    env=dict(os.environ, DISPLAY=display))
            # Still running: the answer came from this server, not from one that held the
            # display already and made this one give up.
            if answer.returncode == 0 and server.poll() is None:
                os.environ["DISPLAY"] = display
                return server
            time.sleep(0.2)
        if server.poll() is None:
            server.kill()
        server.wait()
    raise RuntimeError("no display for Xvfb")


def inner(options):
    xvfb = start_xvfb()
    try:
        return inner_with_display(options)
    finally:
        xvfb.terminate()
        xvfb.wait(30)


def inner_with_display(options):
    import pyatspi

    checker = Checker(pyatspi)
    with tempfile.TemporaryDirectory(prefix="viravedad-a11y-") as tmp:
        root = os.path.join(tmp, "app")
        os.makedirs(root)
        program = os.path.join(root, "viravedad")
        shutil.copy2(options.exe, program)
        shutil.copytree(options.resources, os.path.join(root, "resources"))
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        # The bus for assistive technology, normally started with the desktop session.
        launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        process = subprocess.Popen([program], cwd=tmp, env=env)
        try:
            return run_checks(checker, pyatspi, process)
        finally:
            process.terminate()
            try:
                process.wait(30)
            except subprocess.TimeoutExpired:
                process.kill()
            launcher.terminate()
            launcher.wait(30)


def run_checks(checker, pyatspi, process):
    desktop = pyatspi.Registry.getDesktop(0)

    def application():
        if process.poll() is not None:
            raise RuntimeError(f"the program ended with status {process.returncode}")
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == process.pid:
                    return app
            except Exception:
                continue
        return None

    app = wait_for("the program in the accessibility registry", application, 90)
    frame = wait_for("the main window", lambda: next(
        (app.getChildAtIndex(i) for i in range(app.childCount)
         if app.getChildAtIndex(i).getRole() == pyatspi.ROLE_FRAME), None))
    print(f"Application '{app.name}', window '{frame.name}'")

    # The chapter text is drawn once the window shows. A read-only text is static text to
    # the toolkit (a label to AT-SPI), read through the text interface all the same.
    def reading_text():
        for _, node in checker.walk(frame):
            try:
                text = node.queryText()
            except NotImplementedError:
                continue
            content = text.getText(0, text.characterCount)
            if "In the beginning" in content:
                return node, content
        return None

    try:
        pane, content = wait_for("the chapter text", reading_text, 90)
        print(f"Reading text: {checker.describe(pane)}, {len(content)} characters, "
              f"'{content[:60]}...'")
        if not WORD.search(pane.name or "") or not pane.description:
            checker.fail(f"the reading text {checker.describe(pane)} needs a name and a "
                         "description")
        if not pane.getState().contains(pyatspi.STATE_FOCUSABLE):
            checker.fail("the reading text takes no keyboard focus")
    except TimeoutError:
        checker.fail("no text object exposes the chapter (Genesis 1, 'In the beginning')")

    named = checker.check_names(frame, "main window")
    print(f"Main window: {named} controls checked for names")
    print("Reading controls:")
    checker.check_reading_controls(frame, "main window")

    # Without a window manager nothing gives the window the keyboard focus.
    def windows():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)],
                               capture_output=True, text=True)
        return found.stdout.split()

    main_windows = wait_for("the program's X window", windows, 30)

    def focus_window():
        for window in main_windows:
            subprocess.run(["xdotool", "windowfocus", window], check=True)

    focus_window()
    wait_for("the keyboard focus in the window", lambda: checker.focused(frame)[0] is not None)

    def bar_top():
        splitter = [n for _, n in checker.walk(frame) if n.getRole() == pyatspi.ROLE_SPLIT_PANE]
        x, y, w, h = box(splitter[0], pyatspi) if splitter else (0, 10**6, 0, 0)
        return x, y, w, h

    sx, sy, sw, sh = bar_top()

    def regions(node):
        x, y, w, h = box(node, pyatspi)
        if y >= sy + sh:
            return 2  # the bar below the panes
        return 0 if x + w / 2 < sx + sw / 2 else 1

    check_verse_numbers(checker, frame)
    single = lambda node: 1 if regions(node) == 2 else 0  # noqa: E731
    sequence, nodes = check_order(checker, frame, "one pane", single)

    # Two panes: Split from the keyboard, the same walk, and Split again.
    if press(checker, frame, "Split"):
        wait_for("the second pane", lambda: len(
            [n for _, n in checker.walk(frame) if n.getRole() == pyatspi.ROLE_COMBO_BOX]) >= 6, 15)
        checker.check_names(frame, "main window, two panes")
        check_order(checker, frame, "two panes", regions)
        press(checker, frame, "Split")

    # The dialogs of the bar, each opened the way a keyboard user does and closed with Escape.
    def dialog():
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and window.getRole() == pyatspi.ROLE_DIALOG and \
                    window.getState().contains(pyatspi.STATE_SHOWING):
                return window
        return None

    for button in ("Search", "Bookmarks", "Random", "Settings"):
        if not press(checker, frame, button):
            continue
        try:
            window = wait_for(f"the {button} dialog", dialog, 20)
        except TimeoutError:
            checker.fail(f"Space on the {button} button opened no dialog")
            continue
        named = checker.check_names(window, f"dialog '{window.name}'")
        print(f"Dialog '{window.name}': {named} controls checked for names")
        for _, node in checker.walk(window):
            if node.getRole() in checker.named_roles:
                print(f"  {checker.describe(node)} - {node.description}")
        key("Escape")
        try:
            wait_for(f"the {button} dialog to close", lambda: dialog() is None, 20)
        except TimeoutError:
            checker.fail(f"Escape did not close the dialog '{window.name}'")
            return report(checker)
        # A window manager gives the focus back to the window; here nothing does.
        focus_window()
    return report(checker)


def report(checker):
    if checker.failures:
        print(f"\n{len(checker.failures)} failure(s):")
        for failure in checker.failures:
            print(f"  - {failure}")
        return 1
    print("\nAll accessibility checks passed")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True, help="the built viravedad")
    parser.add_argument("--resources", required=True, help="the shipped resources folder")
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    options = parser.parse_args()
    return inner(options) if options.inner else outer(options)


if __name__ == "__main__":
    sys.exit(main())
