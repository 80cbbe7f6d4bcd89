#!/usr/bin/env python3
"""The Debian package installs, runs from /usr and keeps its data in the user's folder.

    check_deb.py --deb-dir DIR --probe DIR

Installs DIR/viravedad_*.deb with apt-get, starts the installed program offscreen with a
temporary HOME and XDG_DATA_HOME unset, the start-up probe ending it at its first painted
chapter, checks that its data went to $HOME/.local/share/viravedad and that nothing under
/usr changed, starts it as another user where the data folder's parent cannot be written
(it ends, naming both) and where the data folder is read-only (it opens and says once that
changes will not be saved), its advice fit for an installed program, and removes the
package again. Runs only as root with the package made
(scripts/dev package); otherwise skips (status 77).
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def fail(message):
    print(f"FAIL: {message}")
    return 1


def snapshot():
    """Every file of the installed program, with its size and modification time."""
    files = {}
    for top in ("/usr/share/viravedad", "/usr/bin/viravedad", "/usr/bin/data"):
        if os.path.isfile(top):
            paths = [top]
        else:
            paths = [os.path.join(root, name)
                     for root, dirs, names in os.walk(top) for name in names + dirs]
        for path in paths:
            stat = os.lstat(path)
            files[path] = (stat.st_size, stat.st_mtime_ns)
    return files


def run_as_nobody(home, timeout):
    """The installed program started as "nobody" (whom permissions stop, unlike root) with
    the given HOME; returns (ended, status, error output), ended False when it was still
    running after timeout seconds and was stopped."""
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "QT_QPA_PLATFORM": "offscreen",
           "LANG": "C.UTF-8"}
    process = subprocess.Popen(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                "viravedad"], cwd="/", env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    try:
        _, errors = process.communicate(timeout=timeout)
        return True, process.returncode, errors
    except subprocess.TimeoutExpired:
        process.kill()
        _, errors = process.communicate()
        return False, None, errors


def check_unwritable(tmp):
    """The installed form's messages when the user's data folder cannot be written: each
    names the folder and says what helps an installed program (never to copy the program's
    folder, which is the portable form's advice)."""
    if not shutil.which("setpriv"):
        print("setpriv is not installed: the unwritable data folder cases left out")
        return 0
    os.chmod(tmp, 0o755)
    # The parent of the data folder may not be written: the start ends, naming both.
    locked = os.path.join(tmp, "locked-home")
    os.makedirs(os.path.join(locked, ".local", "share"))
    ended, status, errors = run_as_nobody(locked, 60)
    data = os.path.join(locked, ".local", "share", "viravedad")
    message = errors.strip().splitlines()[-1] if errors.strip() else ""
    if not ended or status != 1 or data not in message or \
            os.path.join(locked, ".local", "share") + " cannot be written to" not in message or \
            "program's folder" in message:
        return fail(f"an unwritable parent of the data folder: {ended} {status}\n{errors}")
    # A data folder already there but read-only: the program opens, says so once.
    reader = os.path.join(tmp, "reader-home")
    os.mkdir(reader)
    os.chown(reader, 65534, 65534)
    ended, status, errors = run_as_nobody(reader, 6)
    data = os.path.join(reader, ".local", "share", "viravedad")
    if ended or not os.path.isfile(os.path.join(data, "bible.db")):
        return fail(f"a first start as another user did not stay open: {status}\n{errors}")
    for root, dirs, names in os.walk(data):
        for name in dirs + names:
            os.chmod(os.path.join(root, name), 0o555 if name in dirs else 0o444)
    os.chmod(data, 0o555)
    ended, status, errors = run_as_nobody(reader, 6)
    if ended or errors.count("will not be saved") != 1 or data not in errors or \
            "XDG_DATA_HOME" not in errors or "program's folder" in errors:
        return fail(f"a read-only data folder: {ended} {status}\n{errors}")
    os.chmod(data, 0o755)
    return 0


def check_installed(probe):
    before = snapshot()
    if "/usr/bin/viravedad" not in before or "/usr/share/viravedad/DOVI_Re.db" not in before:
        return fail(f"the package did not install the program and its files: {sorted(before)}")
    with tempfile.TemporaryDirectory(prefix="viravedad-deb-") as tmp:
        home = os.path.join(tmp, "home")
        os.mkdir(home)
        plugins = os.path.join(tmp, "probe")
        shutil.copytree(os.path.join(probe, "generic"), os.path.join(plugins, "generic"))
        env = {
            "PATH": "/usr/bin:/bin",
            "HOME": home,
            "XDG_RUNTIME_DIR": tmp,
            "QT_QPA_PLATFORM": "offscreen",
            "QT_PLUGIN_PATH": plugins,
            "QT_QPA_GENERIC_PLUGINS": "viravedadprobe",
        }
        done = subprocess.run(["viravedad"], cwd=tmp, env=env, capture_output=True, text=True,
                              timeout=120)
        if done.returncode != 0:
            return fail(f"viravedad ended with {done.returncode}:\n{done.stderr[-3000:]}")
        if not any(l.startswith("first-paint-ns ") for l in done.stdout.splitlines()):
            return fail(f"no chapter painted:\n{done.stdout}\n{done.stderr[-3000:]}")
        data = os.path.join(home, ".local", "share", "viravedad")
        for name in ("bible.db", "bundled_editions.json"):
            if not os.path.isfile(os.path.join(data, name)):
                return fail(f"{name} not in {data}: {os.listdir(home)}")
        version = subprocess.run(["viravedad", "--version"], env=env, capture_output=True,
                                 text=True)
        if version.returncode != 0 or not version.stdout.startswith("Vira Vedad "):
            return fail(f"viravedad --version: {version.returncode} {version.stdout!r}")
        status = check_unwritable(tmp)
        if status:
            return status
    after = snapshot()
    if after != before:
        changed = sorted(set(after.items()) ^ set(before.items()))
        return fail(f"files under /usr changed: {changed}")
    for path in ("/usr/share/applications/io.github.viravedad.ViraVedad.desktop",
                 "/usr/share/metainfo/io.github.viravedad.ViraVedad.metainfo.xml",
                 "/usr/share/icons/hicolor/48x48/apps/viravedad.png",
                 "/usr/share/icons/hicolor/256x256/apps/viravedad.png",
                 "/usr/share/doc/viravedad/copyright"):
        if not os.path.isfile(path):
            return fail(f"{path} not installed")
    print(f"Installed, started with data in the user's folder; {len(before)} files unchanged")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--deb-dir", required=True)
    parser.add_argument("--probe", required=True, help="folder holding generic/<probe>.so")
    options = parser.parse_args()
    packages = sorted(glob.glob(os.path.join(options.deb_dir, "viravedad_*.deb")))
    if not packages:
        print(f"No Debian package in {options.deb_dir} (scripts/dev package): skipped")
        return SKIP
    if os.geteuid() != 0:
        print("Installing the Debian package needs root: skipped")
        return SKIP
    if not shutil.which("apt-get"):
        print("No apt-get: skipped")
        return SKIP
    apt_env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    install = subprocess.run(["apt-get", "install", "-y", "--no-install-recommends",
                              os.path.abspath(packages[-1])],
                             env=apt_env, capture_output=True, text=True)
    if install.returncode != 0:
        return fail(f"apt-get install failed:\n{install.stdout[-2000:]}\n{install.stderr[-2000:]}")
    try:
        status = check_installed(options.probe)
    finally:
        remove = subprocess.run(["apt-get", "remove", "-y", "viravedad"], env=apt_env,
                                capture_output=True, text=True)
    if remove.returncode != 0:
        return fail(f"apt-get remove failed:\n{remove.stderr[-2000:]}")
    if os.path.exists("/usr/bin/viravedad"):
        return fail("/usr/bin/viravedad left after removal")
    return status


if __name__ == "__main__":
    sys.exit(main())
