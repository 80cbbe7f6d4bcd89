#!/usr/bin/env python3
"""The portable release archive starts on its own after unpacking, carries what it loads and
nothing else, and carries the licence of each part.

    check_archive.py --build DIR --probe DIR

Unpacks DIR/viravedad-*-linux-x86_64.tar.gz into a folder with a blank and accents in its
name, then:
  - checks its top-level parts and the licences in licenses/ (the program's, the font's,
    one per Debian package of a bundled library, each full text they refer to);
  - starts the program under Xvfb with LD_LIBRARY_PATH empty, from another folder, with the
    start-up probe (copied out of the build tree) ending it at its first painted chapter,
    and checks that it made data/ beside itself;
  - starts it again in each of the ways it runs on a desktop, staying open, and reads
    /proc/<pid>/maps: on X11 (xcb) and on Wayland (a headless weston), natively; on X11 its window's class is the desktop
    entry's StartupWMClass;
  - holds every library and plugin the archive carries against what those runs loaded:
    each one carried is loaded by one of them, each Qt part loaded comes from the archive,
    and nothing comes from the build or source tree.
Skips (status 77) when no current archive exists or Xvfb is missing; without weston the
Wayland run is left out and its plugins are only checked for their libraries.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time

SKIP = 77

# What a desktop user of the archive needs; the offscreen platform and the tools are not.
REQUIRED = ("viravedad", "qt.conf", "resources/DOVI_Re.db", "resources/literata.ttf",
            "plugins/platforms/libqxcb.so", "plugins/platforms/libqwayland-generic.so",
            "plugins/wayland-shell-integration/libxdg-shell.so",
            "plugins/wayland-decoration-client/libbradient.so",
            "lib/libQt6Core.so.6", "lib/libcrypto.so.3",
            "lib/libviravedad_speech.so", "lib/libviravedad_print.so",
            "licenses/viravedad.txt", "licenses/literata-font.txt", "licenses/README.txt")
UNWANTED = re.compile(r"(^|/)(viravedad-[a-z-]+|libqoffscreen\.so|libsword[^/]*|"
                      r"libclucene[^/]*|data)$")


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def start_xvfb():
    for number in range(171, 260):
        display = f":{number}"
        if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
            continue
        server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp", "-noreset"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while server.poll() is None and time.monotonic() < deadline:
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return server, display
            time.sleep(0.1)
        if server.poll() is None:
            server.kill()
        server.wait()
    fail("no display for Xvfb")


def start_weston(runtime):
    """A headless Wayland compositor with its socket in runtime, or None without weston."""
    if not shutil.which("weston"):
        return None
    server = subprocess.Popen(["weston", "--backend=headless-backend.so", "--socket=wl-check",
                               "--idle-time=0"], env=dict(os.environ, XDG_RUNTIME_DIR=runtime),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 20
    while server.poll() is None and time.monotonic() < deadline:
        if os.path.exists(os.path.join(runtime, "wl-check")):
            return server
        time.sleep(0.1)
    fail("weston did not start")


def stop(process):
    process.terminate()
    try:
        process.wait(30)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def mapped(pid):
    objects = set()
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            parts = line.split(None, 5)
            if len(parts) == 6 and ".so" in parts[5]:
                objects.add(os.path.realpath(parts[5].strip()))
    return objects


def startup_wm_class():
    desktop = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.realpath(__file__)))), "packaging", "viravedad.desktop")
    return re.search(r"^StartupWMClass=(.*)$", open(desktop).read(), re.M).group(1)


def check_window_class(env):
    """The desktop entry's StartupWMClass is the class the window reports (WM_CLASS), so
    that a dock groups the window under the entry's icon."""
    wanted = startup_wm_class()
    if not shutil.which("xdotool"):
        return
    found = subprocess.run(["xdotool", "search", "--class", f"^{re.escape(wanted)}$"],
                           env=env, capture_output=True, text=True)
    if not found.stdout.strip():
        names = subprocess.run(["xdotool", "search", "--name", "Vira Vedad"], env=env,
                               capture_output=True, text=True).stdout.split()
        fail(f"no window of class {wanted!r} (StartupWMClass); windows named Vira Vedad: "
             f"{names}")


def loaded_objects(executable, cwd, env, platform_plugin, while_open=None):
    """The shared objects mapped by the running program once its window is up: started
    without the probe, so that it stays open, and read once the platform plugin and the
    libcrypto that the start-up opens are both in, and the mapping has settled.
    while_open(env) checks the open window."""
    process = subprocess.Popen([executable], cwd=cwd, env=dict(env, QT_QPA_GENERIC_PLUGINS=""),
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    objects, previous = set(), None
    try:
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and process.poll() is None:
            objects = mapped(process.pid)
            names = {os.path.basename(p) for p in objects}
            if platform_plugin in names and "libcrypto.so.3" in names:
                if objects == previous:
                    if while_open:
                        while_open(env)
                    break
                previous = objects
                time.sleep(1.0)  # the window's first frame loads the last plugins
                continue
            time.sleep(0.1)
        else:
            stop(process)
            fail(f"the program did not load {platform_plugin} and libcrypto: {sorted(objects)}"
                 f"\n{process.stderr.read()[-3000:]}")
    finally:
        if process.poll() is None:
            stop(process)
    return objects


def check_licences(app):
    licences = os.path.join(app, "licenses")
    texts = {name: open(os.path.join(licences, name), encoding="utf-8", errors="replace").read()
             for name in os.listdir(licences) if name.endswith(".txt")}
    if "Permission is hereby granted" not in texts["viravedad.txt"]:
        fail("licenses/viravedad.txt is not the MIT licence")
    readme = texts["README.txt"]
    # Every Debian package named in the README ships its copyright file, and the full text
    # of every licence those files name only by its place on a Debian system.
    packages = re.findall(r"^(\S+) \S+, source \S+ \S+$", readme, re.M)
    for package in packages + ["libsqlitecpp-dev", "nlohmann-json3-dev"]:
        if f"{package}.txt" not in texts:
            fail(f"no licence of {package} in licenses/")
    for name, text in texts.items():
        for common in re.findall(r"/usr/share/common-licenses/([A-Za-z0-9.+_-]*[A-Za-z0-9+_-])",
                                 text):
            if os.path.exists(f"/usr/share/common-licenses/{common}") and not \
                    os.path.isfile(os.path.join(licences, "common-licenses", common)):
                fail(f"licenses/{name} refers to {common}, not in licenses/common-licenses")
    for needed in ("LGPL-3", "GPL-3"):
        if not os.path.isfile(os.path.join(licences, "common-licenses", needed)):
            fail(f"the Qt licence text {needed} is missing")
    if "snapshot.debian.org/package/qt6-base/" not in readme:
        fail("licenses/README.txt does not say where Qt's source is")
    return len(packages)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--probe", required=True, help="folder holding generic/<probe>.so")
    options = parser.parse_args()
    build = os.path.realpath(options.build)
    source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))

    archives = sorted(glob.glob(os.path.join(build, "viravedad-*-linux-x86_64.tar.gz")))
    if not archives:
        print("No release archive in the build folder (cmake --build build --target package): "
              "skipped")
        return SKIP
    archive = archives[-1]
    program = os.path.join(build, "bin", "viravedad")
    if os.path.exists(program) and os.path.getmtime(archive) < os.path.getmtime(program):
        print(f"{archive} is older than the built program (cmake --build build --target "
              "package): skipped")
        return SKIP
    if not shutil.which("Xvfb"):
        print("Xvfb is not installed: skipped")
        return SKIP

    with tempfile.TemporaryDirectory(prefix="viravedad-archive-") as tmp:
        unpacked = os.path.join(tmp, "Lectura y más")
        with tarfile.open(archive) as tar:
            tar.extractall(unpacked)
        tops = os.listdir(unpacked)
        if len(tops) != 1:
            fail(f"the archive should hold one folder, holds {tops}")
        app = os.path.realpath(os.path.join(unpacked, tops[0]))
        executable = os.path.join(app, "viravedad")
        carried = set()
        for root, dirs, files in os.walk(app):
            for name in files + dirs:
                relative = os.path.relpath(os.path.join(root, name), app)
                if UNWANTED.search(relative):
                    fail(f"the archive carries {relative}, which the reader does not use")
                if name.endswith(".so") or ".so." in name:
                    carried.add(os.path.realpath(os.path.join(root, name)))
        for name in REQUIRED:
            if not os.path.exists(os.path.join(app, name)):
                fail(f"{name} missing from the archive")
        package_count = check_licences(app)

        # The probe, copied out of the build tree.
        probe = os.path.join(tmp, "probe")
        shutil.copytree(os.path.join(options.probe, "generic"), os.path.join(probe, "generic"))
        runtime = os.path.join(tmp, "runtime")
        os.mkdir(runtime, 0o700)
        env = {
            "PATH": "/usr/bin:/bin",
            "HOME": os.path.join(tmp, "home"),
            "XDG_RUNTIME_DIR": runtime,
            "LD_LIBRARY_PATH": "",
            "QT_PLUGIN_PATH": probe,
            "QT_QPA_GENERIC_PLUGINS": "viravedadprobe",
        }
        os.mkdir(env["HOME"])

        # Every program and plugin resolves all its libraries without help.
        for path in sorted(carried):
            listing = subprocess.run(["ldd", path], env=env, capture_output=True,
                                     text=True).stdout
            if "not found" in listing:
                fail(f"{path} lacks libraries:\n{listing}")

        xvfb, display = start_xvfb()
        weston = start_weston(runtime)
        try:
            x11 = dict(env, DISPLAY=display, QT_QPA_PLATFORM="xcb")
            done = subprocess.run([executable], cwd=tmp, env=x11, capture_output=True,
                                  text=True, timeout=120)
            if done.returncode != 0:
                fail(f"the program ended with {done.returncode}:\n{done.stderr[-3000:]}")
            if not any(line.startswith("first-paint-ns ") for line in done.stdout.splitlines()):
                fail(f"no chapter painted:\n{done.stdout}\n{done.stderr[-3000:]}")
            if not os.path.isfile(os.path.join(app, "data", "bible.db")):
                fail("no data/bible.db beside the program")

            runs = {"X11": loaded_objects(executable, tmp, x11, "libqxcb.so",
                                          check_window_class)}
            if weston:
                wayland = dict(env, WAYLAND_DISPLAY="wl-check", QT_QPA_PLATFORM="wayland")
                runs["Wayland"] = loaded_objects(executable, tmp, wayland,
                                                 "libqwayland-generic.so")
        finally:
            stop(xvfb)
            if weston:
                stop(weston)

        loaded = set().union(*runs.values())
        for path in loaded:
            if path.startswith(build + os.sep) or path.startswith(source + os.sep):
                fail(f"loaded from the build or source tree: {path}")
            name = os.path.basename(path)
            inside = path.startswith(app + os.sep)
            if name.startswith("libQt6") and not inside:
                fail(f"a Qt library not from the archive: {path}")
            if "/plugins/" in path and not inside:
                fail(f"a Qt plugin not from the archive: {path}")
        # The program's modules and what only they link are loaded at their first use
        # (reading aloud, printing), never at start.
        first_use = set()
        for module in glob.glob(os.path.join(app, "lib", "libviravedad_*.so")):
            first_use.add(os.path.realpath(module))
            listing = subprocess.run(["ldd", module], env=env, capture_output=True,
                                     text=True).stdout
            first_use.update(os.path.realpath(found) for found in
                             re.findall(r"=> (\S+) \(", listing)
                             if os.path.realpath(found).startswith(app + os.sep))
        program_listing = subprocess.run(["ldd", executable], env=env, capture_output=True,
                                         text=True).stdout
        first_use -= {os.path.realpath(found)
                      for found in re.findall(r"=> (\S+) \(", program_listing)}
        early = sorted(os.path.relpath(p, app) for p in first_use & loaded)
        if early:
            fail(f"loaded at start, though only a module needs them: {early}")
        unused = sorted(os.path.relpath(p, app) for p in carried - loaded - first_use)
        if not weston:
            print("weston is not installed: the Wayland run left out")
            unused = [p for p in unused if "wayland" not in p.lower()]
        if unused:
            fail(f"the archive carries what no run loaded: {unused}")
        print(f"Started from {archive}: {len(carried)} libraries and plugins carried, each "
              f"loaded ({', '.join(f'{k}: {len(v)} objects' for k, v in runs.items())}); "
              f"licences of {package_count} packages")
    return 0


if __name__ == "__main__":
    sys.exit(main())
