#!/usr/bin/env python3
"""The Debian package on a bare Debian 12: apt brings everything the program needs, and it
starts on X11 and on Wayland as an ordinary user.

    check_deb_root.py --deb-dir DIR

Unpacks a minimal Debian 12 root (debootstrap's minbase, made once per machine and kept in
/var/cache/viravedad-test/, outside the checkout), installs DIR/viravedad_*.deb into it with
apt in a chroot, as a user would (its Recommends included; the downloaded packages are
kept in the same cache for the next run), adds an ordinary user, and starts the installed
program as that user under Xvfb and under a headless weston (the servers run outside the
root; their sockets reach it): each start must keep its window up and write the user's data
folder. Runs in a mount namespace of its own, so nothing it mounts outlives it.
Skips (status 77), saying why, without the package, root, unshare, debootstrap (when the
root has to be made), Xvfb or weston, or when the root cannot be made or the mirror cannot
be reached.
"""

import argparse
import fcntl
import glob
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

SKIP = 77
CACHE = "/var/cache/viravedad-test"
TARBALL = os.path.join(CACHE, "debian-12-minbase.tar.gz")
ARCHIVES = os.path.join(CACHE, "apt-archives")
# The root fetches from the archive this machine's own apt is set up for.
HOST_SOURCES = "/etc/apt/sources.list.d/debian.sources"


def host_mirror():
    """The host's Debian archive: the first deb822 URIs line that names .../debian."""
    try:
        with open(HOST_SOURCES) as sources:
            for line in sources:
                if line.startswith("URIs:"):
                    for uri in line.split()[1:]:
                        if uri.rstrip("/").endswith("/debian"):
                            return uri
    except OSError:
        pass
    raise Skip(f"no Debian archive named in {HOST_SOURCES}")


USER, UID = "reader", 4242
STAY_UP_SECONDS = 8


class Skip(Exception):
    pass


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def make_tarball():
    """The minimal root, made once: later runs (CI's among them) unpack the same file."""
    if not shutil.which("debootstrap"):
        raise Skip("debootstrap is not installed (scripts/dev installs it)")
    staging = tempfile.mkdtemp(prefix="root-", dir=CACHE)
    try:
        print(f"Making {TARBALL} once (debootstrap, a few minutes)", flush=True)
        made = subprocess.run(["debootstrap", "--variant=minbase", "bookworm", staging,
                               host_mirror()],
                              capture_output=True, text=True, timeout=3600)
        if made.returncode != 0:
            raise Skip(f"debootstrap failed (no network?): {made.stderr[-1500:]}")
        shutil.copy(HOST_SOURCES, os.path.join(staging, "etc/apt/sources.list.d/"))
        with open(os.path.join(staging, "etc/apt/sources.list"), "w"):
            pass
        shutil.rmtree(os.path.join(staging, "var/cache/apt/archives"), ignore_errors=True)
        os.makedirs(os.path.join(staging, "var/cache/apt/archives/partial"))
        subprocess.run(["tar", "-C", staging, "--numeric-owner", "-czf", TARBALL + ".partial",
                        "."], check=True)
        os.rename(TARBALL + ".partial", TARBALL)
    finally:
        shutil.rmtree(staging, ignore_errors=True)


def chroot(root, command, timeout, user=None, env=None):
    """Runs command in the root (as user when given) with a plain environment."""
    environment = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LANG": "C.UTF-8",
                   "DEBIAN_FRONTEND": "noninteractive"}
    environment.update(env or {})
    prefix = ["chroot"] + ([f"--userspec={UID}:{UID}"] if user else []) + [root]
    return subprocess.run(prefix + command, env=environment, capture_output=True, text=True,
                          timeout=timeout)


def mount(*arguments):
    subprocess.run(["mount", *arguments], check=True, capture_output=True)


def start_server(command, ready, env=None):
    server = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 30
    while server.poll() is None and time.monotonic() < deadline:
        if os.path.exists(ready):
            return server
        time.sleep(0.1)
    stop(server)
    fail(f"{command[0]} did not start")


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def free_display():
    for number in range(300, 400):
        if not os.path.exists(f"/tmp/.X{number}-lock") and \
                not os.path.exists(f"/tmp/.X11-unix/X{number}"):
            return number
    fail("no free display number")


def start_reader(root, name, env):
    """Starts the installed program as the user; it must keep running STAY_UP_SECONDS with
    its platform plugin loaded and write the user's data folder."""
    data = os.path.join(root, "home", USER, ".local/share/viravedad")
    shutil.rmtree(data, ignore_errors=True)
    environment = {"PATH": "/usr/bin:/bin", "HOME": f"/home/{USER}", "LANG": "C.UTF-8",
                   "XDG_RUNTIME_DIR": f"/run/user/{UID}", **env}
    process = subprocess.Popen([shutil.which("chroot"), f"--userspec={UID}:{UID}", root,
                                "viravedad"],
                               env=environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    try:
        time.sleep(STAY_UP_SECONDS)
        if process.poll() is not None:
            fail(f"{name}: viravedad ended with {process.returncode}:\n"
                 f"{process.stderr.read()[-3000:]}")
        with open(f"/proc/{process.pid}/maps") as maps:
            mapped = maps.read()
        platform = {"X11": "libqxcb.so", "Wayland": "libqwayland-generic.so"}[name]
        if platform not in mapped:
            fail(f"{name}: the platform plugin {platform} is not loaded")
        for written in ("bible.db", "bundled_editions.json"):
            if not os.path.isfile(os.path.join(data, written)):
                fail(f"{name}: no {written} in the user's data folder")
    finally:
        stop(process)
    print(f"{name}: the window stayed up {STAY_UP_SECONDS} s and the data folder was written")


def mounts_under(root):
    with open("/proc/self/mounts") as table:
        points = [line.split()[1].replace("\\040", " ") for line in table]
    return [p for p in points if p == root or p.startswith(root + "/")]


def unmount_all(root):
    for point in reversed(mounts_under(root)):
        subprocess.run(["umount", "-l", point], capture_output=True)
    return not mounts_under(root)


def make_dev(dev):
    """A /dev of the root's own (a small tmpfs with the few nodes programs open), so that
    nothing done to the root's files reaches the machine's."""
    mount("-t", "tmpfs", "-o", "mode=755,size=1m", "tmpfs", dev)
    for name, major, minor in (("null", 1, 3), ("zero", 1, 5), ("full", 1, 7),
                               ("random", 1, 8), ("urandom", 1, 9), ("tty", 5, 0)):
        os.mknod(os.path.join(dev, name), 0o666 | stat.S_IFCHR, os.makedev(major, minor))
        os.chmod(os.path.join(dev, name), 0o666)
    for folder in ("shm", "pts"):
        os.mkdir(os.path.join(dev, folder))
    os.chmod(os.path.join(dev, "shm"), 0o1777)


def in_namespace(deb):
    """The test proper, in a private mount namespace."""
    tmp = tempfile.mkdtemp(prefix="viravedad-root-", dir="/var/tmp")
    root = os.path.join(tmp, "root")
    try:
        return in_root(deb, root)
    finally:
        # Whatever is still mounted goes first: the folder is removed only when nothing
        # outside it can be reached through it.
        if unmount_all(root):
            shutil.rmtree(tmp, ignore_errors=True)
        else:
            print(f"left {tmp} in place: {mounts_under(root)} still mounted")


def in_root(deb, root):
    os.mkdir(root)
    subprocess.run(["tar", "-C", root, "--numeric-owner", "-xzf", TARBALL], check=True)
    os.chmod(root, 0o755)  # the root folder as a system's /, which every user may enter
    make_dev(os.path.join(root, "dev"))
    mount("-t", "proc", "proc", os.path.join(root, "proc"))
    os.makedirs(ARCHIVES, exist_ok=True)
    mount("--bind", ARCHIVES, os.path.join(root, "var/cache/apt/archives"))
    shutil.copy("/etc/resolv.conf", os.path.join(root, "etc/resolv.conf"))
    # No service starts inside the root: the servers are the test's own.
    policy = os.path.join(root, "usr/sbin/policy-rc.d")
    with open(policy, "w") as script:
        script.write("#!/bin/sh\nexit 101\n")
    os.chmod(policy, 0o755)
    shutil.copy(deb, os.path.join(root, "tmp", os.path.basename(deb)))

    update = chroot(root, ["apt-get", "update"], 600)
    if update.returncode != 0 or "Err:" in update.stdout:
        raise Skip(f"the Debian mirror cannot be reached: {update.stdout[-1500:]}"
                   f"{update.stderr[-1500:]}")
    started = time.monotonic()
    install = chroot(root, ["apt-get", "install", "-y", f"/tmp/{os.path.basename(deb)}"],
                     1200)
    if install.returncode != 0:
        fail(f"apt-get install failed:\n{install.stdout[-3000:]}\n{install.stderr[-3000:]}")
    installed = chroot(root, ["dpkg-query", "-W", "-f=${Package}\\n"], 60).stdout.split()
    print(f"Installed with {len(installed)} packages in "
          f"{time.monotonic() - started:.0f} s")
    for package in ("qt6-wayland", "qt6-qpa-plugins", "qt6-speech-speechd-plugin",
                    "speech-dispatcher", "speech-dispatcher-espeak-ng", "ca-certificates",
                    "qt6-translations-l10n"):
        if package not in installed:
            fail(f"{package} was not brought in by the package")
    added = chroot(root, ["useradd", "--create-home", "--uid", str(UID), "--user-group",
                          USER], 60)
    if added.returncode != 0:
        fail(f"useradd: {added.stderr}")
    runtime = os.path.join(root, "run/user", str(UID))
    os.makedirs(runtime)
    os.chown(runtime, UID, UID)
    os.chmod(runtime, 0o700)

    # X11: the program reaches Xvfb through its abstract socket, which a chroot does not
    # hide.
    number = free_display()
    xvfb = start_server(["Xvfb", f":{number}", "-screen", "0", "1280x1024x24",
                         "-nolisten", "tcp", "-noreset"], f"/tmp/.X11-unix/X{number}")
    try:
        start_reader(root, "X11", {"DISPLAY": f":{number}", "XDG_SESSION_TYPE": "x11"})
    finally:
        stop(xvfb)
    # Wayland, with no X server: weston runs as the user, its socket in the user's
    # runtime folder inside the root.
    weston = start_server(["setpriv", f"--reuid={UID}", f"--regid={UID}", "--clear-groups",
                           "weston", "--backend=headless-backend.so",
                           "--socket=wayland-0", "--idle-time=0"],
                          os.path.join(runtime, "wayland-0"),
                          env={"PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": runtime,
                               "HOME": runtime})
    try:
        start_reader(root, "Wayland", {"WAYLAND_DISPLAY": "wayland-0",
                                       "XDG_SESSION_TYPE": "wayland"})
    finally:
        stop(weston)
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--deb-dir", required=True)
    parser.add_argument("--in-namespace", action="store_true", help=argparse.SUPPRESS)
    options = parser.parse_args()
    packages = sorted(glob.glob(os.path.join(options.deb_dir, "viravedad_*.deb")))
    try:
        if not packages:
            raise Skip(f"no Debian package in {options.deb_dir} (scripts/dev package)")
        if os.geteuid() != 0:
            raise Skip("a root to install into needs root")
        # Not yet seen passing from start to end: run on request until it has been.
        if os.environ.get("VIRAVEDAD_BARE_ROOT_TEST") != "1" and not options.in_namespace:
            raise Skip("set VIRAVEDAD_BARE_ROOT_TEST=1 to install into a bare root")
        for tool in ("unshare", "chroot", "tar", "Xvfb", "weston", "setpriv"):
            if not shutil.which(tool):
                raise Skip(f"{tool} is not installed")
        if options.in_namespace:
            return in_namespace(os.path.abspath(packages[-1]))
        os.makedirs(CACHE, exist_ok=True)
        # One run at a time makes the root; the others wait for it.
        with open(os.path.join(CACHE, "lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if not os.path.isfile(TARBALL):
                make_tarball()
            done = subprocess.run(["unshare", "--mount", "--propagation", "private",
                                   sys.executable, os.path.abspath(__file__), "--deb-dir",
                                   options.deb_dir, "--in-namespace"])
            return done.returncode
    except Skip as reason:
        print(f"{reason}: skipped")
        return SKIP


if __name__ == "__main__":
    sys.exit(main())
