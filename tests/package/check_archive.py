#!/usr/bin/env python3
"""The portable release archive starts on its own after unpacking.

    check_archive.py --build DIR --probe DIR

Unpacks DIR/viravedad-*-linux-x86_64.tar.gz into an empty temporary folder and starts the
program there offscreen, with LD_LIBRARY_PATH empty, from the temporary folder, with the
start-up probe (a copy of the probe plugin outside the build tree) ending it at its first
painted chapter. Checks that it ends with status 0, that it made data/ beside itself, and
(with a second start, read in /proc/<pid>/maps) that every library and plugin it loads
comes from the archive or the system, none from the build tree, with the bundled Qt used. Skips (status 77) when no current archive exists.
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time

SKIP = 77


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def loaded_objects(executable, cwd, env):
    """The shared objects mapped by the running program once it shows its window.

    Started without the probe, so that it stays open; read from /proc/<pid>/maps once
    the platform plugin and the libcrypto that the start-up opens are both in."""
    process = subprocess.Popen([executable], cwd=cwd, env=dict(env, QT_QPA_GENERIC_PLUGINS=""),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    objects = set()
    try:
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and process.poll() is None:
            with open(f"/proc/{process.pid}/maps") as maps:
                objects = {line.split(None, 5)[5].strip() for line in maps
                           if len(line.split(None, 5)) == 6 and ".so" in line}
            names = {os.path.basename(p) for p in objects}
            if "libqoffscreen.so" in names and "libcrypto.so.3" in names:
                break
            time.sleep(0.1)
        else:
            fail(f"the program did not load its platform plugin and libcrypto: {sorted(objects)}")
    finally:
        process.terminate()
        process.wait(30)
    return sorted(objects)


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

    with tempfile.TemporaryDirectory(prefix="viravedad-archive-") as tmp:
        unpacked = os.path.join(tmp, "unpacked")
        with tarfile.open(archive) as tar:
            tar.extractall(unpacked)
        tops = os.listdir(unpacked)
        if len(tops) != 1:
            fail(f"the archive should hold one folder, holds {tops}")
        app = os.path.join(unpacked, tops[0])
        executable = os.path.join(app, "viravedad")
        for name in ("viravedad", "viravedad-catalogue", "qt.conf", "resources/DOVI_Re.db",
                     "plugins/platforms/libqxcb.so", "plugins/platforms/libqoffscreen.so",
                     "lib/libQt6Core.so.6", "lib/libcrypto.so.3"):
            if not os.path.exists(os.path.join(app, name)):
                fail(f"{name} missing from the archive")
        if os.path.exists(os.path.join(app, "data")):
            fail("the archive holds a data folder")

        # The probe, copied out of the build tree.
        probe = os.path.join(tmp, "probe")
        shutil.copytree(os.path.join(options.probe, "generic"), os.path.join(probe, "generic"))

        env = {
            "PATH": "/usr/bin:/bin",
            "HOME": os.path.join(tmp, "home"),
            "XDG_RUNTIME_DIR": tmp,
            "LD_LIBRARY_PATH": "",
            "QT_QPA_PLATFORM": "offscreen",
            "QT_PLUGIN_PATH": probe,
            "QT_QPA_GENERIC_PLUGINS": "viravedadprobe",
        }
        os.mkdir(env["HOME"])

        # Every program and plugin resolves all its libraries without help.
        for root, _, files in os.walk(app):
            for name in files:
                path = os.path.join(root, name)
                if name == "viravedad" or name.startswith("viravedad-") or (
                        "/plugins/" in path and name.endswith(".so")):
                    listing = subprocess.run(["ldd", path], env=env, capture_output=True,
                                             text=True).stdout
                    if "not found" in listing:
                        fail(f"{path} lacks libraries:\n{listing}")

        done = subprocess.run([executable], cwd=tmp, env=env, capture_output=True, text=True,
                              timeout=120)
        if done.returncode != 0:
            fail(f"the program ended with {done.returncode}:\n{done.stderr[-3000:]}")
        if not any(l.startswith("first-paint-ns ") for l in done.stdout.splitlines()):
            fail(f"no chapter painted:\n{done.stdout}\n{done.stderr[-3000:]}")
        if not os.path.isfile(os.path.join(app, "data", "bible.db")):
            fail("no data/bible.db beside the program")

        objects = loaded_objects(executable, tmp, env)
        for path in objects:
            real = os.path.realpath(path)
            if real.startswith(build + os.sep) or real.startswith(source + os.sep):
                fail(f"loaded from the build or source tree: {path}")
            name = os.path.basename(real)
            inside = real.startswith(os.path.realpath(app) + os.sep)
            if name.startswith("libQt6") and not inside:
                fail(f"a Qt library not from the archive: {path}")
            if "/plugins/" in real and not inside:
                fail(f"a Qt plugin not from the archive: {path}")
        bundled_qt = [p for p in objects if os.path.basename(p).startswith("libQt6Core")]
        if not bundled_qt:
            fail("Qt Core was not loaded")
        print(f"Started from {archive}; loaded {len(objects)} objects, Qt from "
              f"{os.path.dirname(bundled_qt[0])}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
