"""The other desktop readers Debian packages, measured beside Vira Vedad (bench/run --peers).

Nothing of theirs can carry our start-up probe (BibleTime is Qt 5, Xiphos GTK with a WebKit
helper), so all three programs, ours included, are timed the same way from outside: the X
screen is read again and again from the spawn on (each read takes a few to a few hundred ms,
as the machine's load goes), and "first painted
text" is the first frame that already shows what the settled window finally shows (at most
0.5 % of the sampled pixels differ from a reference frame taken from an unmeasured start that
was left to settle; it does not match the blank screen). The text of a chapter covers several per cent of the screen, so a window
whose chrome is up but whose text is not yet painted does not match; a blinking cursor does.
Each start begins from the same fresh home directory, so every start shows the same screen.

Memory, once the text is painted and two seconds have passed: the main process's peak RSS
(VmHWM) and the PSS summed over every process of the start's session (helper processes
included, so shared pages count once).

Search: both peers search through the SWORD library, so its own search (floor_sword, in
process) is the least a search of theirs costs; their windows and result lists come on top.
It is timed beside our own search of an absent word (bench_store), on the same text where
there is one: the World English Bible is both our default edition and a SWORD module.
"""

import ctypes
import ctypes.util
import os
import shutil
import signal
import statistics
import subprocess
import time

SAMPLE_STEP = 4 * 37  # one byte in 37 pixels: enough for text, cheap to compare
MATCH = 0.005  # at most this share of sampled bytes may differ from the settled frame
SETTLE_TIMEOUT = 60.0
START_TIMEOUT = 60.0


CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "peer-config")


class Peer:
    def __init__(self, name, command, package, setup, env):
        self.name = name
        self.command = command
        self.package = package
        self.setup = setup  # writes the peer's settings into a fresh home directory
        self.env = env


def copy_config(name, target, home):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(os.path.join(CONFIG, name)) as source, open(target, "w") as out:
        out.write(source.read().replace("@HOME@", home))


# Both open the King James text of sword-text-kjv (module engKJV2006eb) at Genesis 1, in the
# layout a first start gives, with the first-start dialogs (BibleTime's tip of the day,
# Xiphos's note on the missing translation of the C locale) already answered.
def bibletime_setup(template, home):
    copy_config("bibletimerc", os.path.join(template, ".bibletime", "bibletimerc"), home)


def xiphos_setup(template, home):
    copy_config("xiphos-settings.xml", os.path.join(template, ".xiphos", "settings.xml"), home)


PEERS = [
    Peer("BibleTime", ["bibletime"], "bibletime", bibletime_setup, {}),
    Peer("Xiphos", ["xiphos"], "xiphos", xiphos_setup, {"LANG": "en_US.UTF-8"}),
]

# Our own search of an absent word (bench_store: the plain search of the default edition,
# the World English Bible), and the SWORD engine's phrase search, case ignored, for the same
# word without an index (floor_sword): each reads every verse.
OWN_SEARCH = "search/absent"
OWN_SEARCH_LABEL = "Vira Vedad: search, absent word, World English Bible (edition DOVI_Re)"
SWORD_LABEL = "SWORD search (the engine BibleTime and Xiphos use), absent word"
SEARCH_FIGURES = {
    "sword_search/absent/WEB": f"{SWORD_LABEL}, World English Bible (module engWEB2015eb)",
    "sword_search/absent/KJV": (f"{SWORD_LABEL}, KJV (module engKJV2006eb; x against our "
                                "World English Bible)"),
}


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as bytes_per_line.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int)]


class Screen:
    """The X screen read in this process through Xlib: a spawned xwd per frame took up to
    two seconds on a loaded machine, a direct XGetImage of the root window a few ms."""

    def __init__(self, display):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open X display {display}")
        self.root = x.XDefaultRootWindow(self.display)
        self.width = x.XDisplayWidth(self.display, 0)
        self.height = x.XDisplayHeight(self.display, 0)

    def grab(self):
        """A sample of the whole screen: one byte every SAMPLE_STEP bytes of its pixels."""
        all_planes, z_pixmap = 0xFFFFFFFFFFFFFFFF, 2
        image = self.x.XGetImage(self.display, self.root, 0, 0, self.width, self.height,
                                 all_planes, z_pixmap)
        if not image:
            raise RuntimeError("XGetImage failed")
        try:
            size = image.contents.bytes_per_line * image.contents.height
            return ctypes.string_at(image.contents.data, size)[::SAMPLE_STEP]
        finally:
            self.x.XFree(image.contents.data)
            self.x.XFree(image)

    def close(self):
        self.x.XCloseDisplay(self.display)


def differing(a, b):
    if len(a) != len(b):
        return 1.0
    return sum(x != y for x, y in zip(a, b)) / max(len(a), 1)


def session_pids(sid):
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.getsid(int(entry)) == sid:
                    pids.append(int(entry))
            except OSError:
                pass
    return pids


def read_kib(path, key):
    try:
        with open(path) as source:
            for line in source:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def memory(pid):
    """(main process peak RSS, PSS summed over the session), in MiB."""
    hwm = read_kib(f"/proc/{pid}/status", "VmHWM")
    pss = sum(read_kib(f"/proc/{p}/smaps_rollup", "Pss") for p in session_pids(pid))
    return hwm / 1024, pss / 1024


def stop(process):
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
    # Helpers that outlive the main process go with its session.
    for _ in range(50):
        left = session_pids(process.pid)
        if not left:
            return
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            return
        time.sleep(0.1)


class Program:
    """One program started again and again from the same home directory."""

    def __init__(self, screen, name, command, env, tmp, setup=None, extra_env=None):
        self.screen = screen
        self.name = name
        self.command = command
        key = name.replace(" ", "")
        self.home_template = os.path.join(tmp, f"home-{key}")
        self.home = os.path.join(tmp, f"home-{key}-run")
        os.makedirs(self.home_template, exist_ok=True)
        if setup:
            setup(self.home_template, self.home)
        # Settings start afresh each time; caches (fonts, WebKit) persist as on a desktop.
        self.env = dict(env, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_DATA_HOME=os.path.join(tmp, f"data-{key}"),
                        XDG_CACHE_HOME=os.path.join(tmp, f"cache-{key}"), **(extra_env or {}))
        self.log = os.path.join(tmp, f"{key}.log")
        self.reference = None

    def spawn(self):
        shutil.rmtree(self.home, ignore_errors=True)
        shutil.copytree(self.home_template, self.home, symlinks=True)
        with open(self.log, "a") as log:
            return subprocess.Popen(self.command, env=self.env, stdout=log,
                                    stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                    start_new_session=True)

    def calibrate(self, blank):
        """An unmeasured start left to settle: its last frame is the reference."""
        process = self.spawn()
        try:
            started = time.monotonic()
            last, since = self.screen.grab(), time.monotonic()
            while time.monotonic() - started < SETTLE_TIMEOUT:
                time.sleep(0.25)
                if process.poll() is not None:
                    raise RuntimeError(f"ended with {process.returncode} (see {self.log})")
                frame = self.screen.grab()
                if differing(frame, last) > 0.0005:
                    last, since = frame, time.monotonic()
                elif time.monotonic() - since >= 3.0 and differing(frame, blank) > 0.05:
                    self.reference = frame
                    return
            raise RuntimeError("the screen did not settle within a minute")
        finally:
            stop(process)

    def start(self):
        """(seconds from the spawn to the settled frame, peak RSS MiB, PSS MiB)."""
        spawned = time.monotonic()
        process = self.spawn()
        try:
            while True:
                seen = time.monotonic()
                if seen - spawned > START_TIMEOUT:
                    raise RuntimeError("the settled frame did not come back within a minute")
                if differing(self.screen.grab(), self.reference) <= MATCH:
                    break
                if process.poll() is not None:
                    raise RuntimeError(f"ended with {process.returncode} (see {self.log})")
            time.sleep(2.0)
            rss, pss = memory(process.pid)
            return seen - spawned, rss, pss
        finally:
            stop(process)


def measure(env, tmp, own_command, own_setup, starts):
    """Vira Vedad and every installed peer, alternating start by start.

    Returns {name: {"start": [s], "rss": [MiB], "pss": [MiB]} or {"reason": text}}."""
    try:
        screen = Screen(env["DISPLAY"])
    except (OSError, RuntimeError) as error:
        return {"Vira Vedad": {"reason": f"cannot read the screen: {error}"}}
    blank = screen.grab()
    programs = [Program(screen, "Vira Vedad", own_command, env, tmp, own_setup)]
    results = {}
    for peer in PEERS:
        if not shutil.which(peer.command[0]):
            results[peer.name] = {"reason": f"not installed (apt-get install {peer.package})"}
        else:
            programs.append(Program(screen, peer.name, peer.command, env, tmp, peer.setup, peer.env))
    ready = []
    for program in programs:
        try:
            program.calibrate(blank)
            ready.append(program)
            results[program.name] = {"start": [], "rss": [], "pss": []}
        except (RuntimeError, OSError) as error:
            results[program.name] = {"reason": f"no settled window: {error}"}
    for trial in range(starts):
        order = ready[trial % len(ready):] + ready[:trial % len(ready)] if ready else []
        for program in order:
            figures = results[program.name]
            if "reason" in figures:
                continue
            try:
                seconds, rss, pss = program.start()
            except (RuntimeError, OSError) as error:
                results[program.name] = {"reason": str(error)}
                continue
            figures["start"].append(seconds)
            figures["rss"].append(rss)
            figures["pss"].append(pss)
    screen.close()
    return results


def rows(results):
    own = results.get("Vira Vedad", {})
    table = []

    def line(label, name, key, unit, scale=1.0):
        figures = results.get(name, {})
        if "reason" in figures or not figures.get(key):
            return
        value = statistics.median(figures[key]) * scale
        ratio = ""
        if name != "Vira Vedad" and own.get(key):
            ratio = f"{value / (statistics.median(own[key]) * scale):.2f}"
        table.append((f"{name}: {label}", f"{value:.1f} {unit}", ratio))

    for name in results:
        if name == "search":
            continue
        line("process start -> first painted text (screen)", name, "start", "ms", 1e3)
        line("peak RSS, main process", name, "rss", "MiB")
        line("PSS summed over its processes", name, "pss", "MiB")
    search = results.get("search", {}).get("samples", {})
    own_search = search.get(OWN_SEARCH)
    if own_search:
        table.append((OWN_SEARCH_LABEL, f"{statistics.median(own_search) * 1e3:.1f} ms", ""))
    for name, label in SEARCH_FIGURES.items():
        if search.get(name):
            value = statistics.median(search[name])
            ratio = f"{value / statistics.median(own_search):.2f}" if own_search else ""
            table.append((label, f"{value * 1e3:.1f} ms", ratio))
    return table


def missing(results):
    out = []
    for name, figures in results.items():
        if name != "search" and "reason" in figures:
            out.append((f"{name}: start and memory", figures["reason"]))
    search = results.get("search", {"samples": {}, "errors": {}})
    for name, label in [(OWN_SEARCH, OWN_SEARCH_LABEL), *SEARCH_FIGURES.items()]:
        if not search["samples"].get(name):
            out.append((label, search["errors"].get(name, f"no figure {name} was reported")))
    return out
