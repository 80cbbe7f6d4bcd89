#!/usr/bin/env python3
"""The portable release archive starts on its own after unpacking, keeps every feature,
carries what its features load and nothing else, and carries the licence of each part.

    check_archive.py --build DIR --probe DIR --features DIR

Unpacks DIR/viravedad-*-linux-x86_64.tar.xz into a folder with a blank and accents in its
name, then:
  - checks its top-level parts, its README, and the licences in licenses/ (the program's,
    the font's, the editions', one per Debian package of a bundled file, each full text
    they refer to);
  - starts the program under Xvfb with LD_LIBRARY_PATH empty, from another folder, with the
    start-up probe (copied out of the build tree) ending it at its first painted chapter,
    and checks that it made data/ beside itself;
  - starts it again in each of the ways it runs on a desktop, staying open, and reads
    /proc/<pid>/maps: on X11 (xcb) and on Wayland (a headless weston), natively; on X11 its
    window's class is the desktop entry's StartupWMClass;
  - uses each feature that loads plugins at its first use, inside the archive's own program
    through the feature probe (FEATURES below): a TLS handshake with a local server whose
    certificate is self-signed fails on that certificate, not on the TLS set-up; the speech
    engines include speech-dispatcher's; the printers are asked through the CUPS plugin;
    a dead acute then "e" types "é" under an X keyboard with dead keys; Qt's own buttons are
    Spanish under a Spanish locale. Each must load its plugins and libraries from the
    archive;
  - holds every library and plugin the archive carries against what those runs loaded:
    each one carried is loaded by one of them, each Qt part loaded comes from the archive,
    and nothing comes from the build or source tree;
  - adds the menu entry with install-menu-entry.sh into a temporary home (its Exec names
    the unpacked program, its icon is in place) and removes it again.
Skips (status 77) when no current archive exists or Xvfb is missing, and after running the
rest when a feature's tool is missing (openssl, xdotool, setxkbmap), saying which; without
weston the Wayland run is left out and its plugins are only checked for their libraries.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import socket
import ssl
import tarfile
import tempfile
import threading
import time

SKIP = 77

# What a desktop user of the archive needs; the offscreen platform and the tools are not.
REQUIRED = ("viravedad", "qt.conf", "README.txt", "install-menu-entry.sh",
            "resources/DOVI_Re.db", "resources/literata.ttf",
            "resources/io.github.viravedad.ViraVedad.desktop",
            "plugins/platforms/libqxcb.so", "plugins/platforms/libqwayland-generic.so",
            "plugins/wayland-shell-integration/libxdg-shell.so",
            "plugins/wayland-decoration-client/libbradient.so",
            "plugins/tls/libqopensslbackend.so",
            "plugins/texttospeech/libqtexttospeech_speechd.so",
            "plugins/printsupport/libcupsprintersupport.so",
            "plugins/platforminputcontexts/libcomposeplatforminputcontextplugin.so",
            "translations/qtbase_es.qm",
            "lib/libQt6Core.so.6", "lib/libcrypto.so.3", "lib/libssl.so.3", "lib/libspeechd.so.2",
            "lib/libviravedad_speech.so", "lib/libviravedad_print.so",
            "licenses/viravedad.txt", "licenses/literata-font.txt", "licenses/editions.txt",
            "licenses/README.txt")
DESKTOP_ID = "io.github.viravedad.ViraVedad"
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
        os.path.realpath(__file__)))), "packaging", "io.github.viravedad.ViraVedad.desktop")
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


class Skipped(Exception):
    """A feature that cannot be tried here, for the reason given."""


def run_feature(executable, cwd, env, feature, argument="", during=None, timeout=60):
    """Starts the program with the feature probe using one feature; returns its "name value"
    lines as a dict (the last of each name) and the set of shared objects it had mapped.
    during(process, lines) runs while it is up, once it has said it is ready."""
    env = dict(env, QT_QPA_GENERIC_PLUGINS="viravedadfeatures", VIRAVEDAD_FEATURE=feature,
               VIRAVEDAD_FEATURE_ARG=argument)
    process = subprocess.Popen([executable], cwd=cwd, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, encoding="utf-8")
    facts, objects, lines = {}, set(), []
    # A program that hangs says nothing more: it is killed, which ends the reading.
    watchdog = threading.Timer(timeout, process.kill)
    watchdog.start()
    try:
        for line in process.stdout:
            line = line.rstrip("\n")
            lines.append(line)
            name, _, value = line.partition(" ")
            if name == "mapped":
                objects.add(os.path.realpath(value))
            elif name == "done":
                break
            else:
                facts[name] = value
                if name.endswith("-ready") and during:
                    during(process, facts)
    finally:
        watchdog.cancel()
        if process.poll() is None:
            try:
                process.wait(30)
            except subprocess.TimeoutExpired:
                stop(process)
        errors = process.stderr.read()
    if "done" not in lines:
        fail(f"the {feature} check did not finish: {lines[-20:]}\n{errors[-3000:]}")
    return facts, objects


def loaded_inside(objects, app, names):
    """Each of names (file names) is among objects, mapped from inside the archive."""
    for name in names:
        # Mapped by the file a link leads to: libspeechd.so.2 is libspeechd.so.2.6.0.
        found = [p for p in objects if os.path.basename(p) == name or
                 os.path.basename(p).startswith(name + ".")]
        if not found:
            fail(f"{name} was not loaded")
        outside = [p for p in found if not p.startswith(app + os.sep)]
        if outside:
            fail(f"{name} was loaded from outside the archive: {outside}")


def feature_tls(executable, cwd, env, app, tmp):
    """A handshake with a local server whose certificate is self-signed: the program's TLS
    must be set up and refuse the certificate, as it would an impostor's."""
    if not shutil.which("openssl"):
        raise Skipped("openssl (to make the server's certificate) is not installed")
    key, cert = os.path.join(tmp, "server.key"), os.path.join(tmp, "server.crt")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", cert],
                   check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    listener.settimeout(60)

    def serve():
        try:
            connection, _ = listener.accept()
            with context.wrap_socket(connection, server_side=True) as tls:
                tls.recv(1)
        except (OSError, ssl.SSLError):
            pass  # the client gives up on the certificate, as it should

    server = threading.Thread(target=serve, daemon=True)
    server.start()
    try:
        facts, objects = run_feature(executable, cwd, env, "tls",
                                     str(listener.getsockname()[1]))
    finally:
        listener.close()
    if facts.get("tls-supported") != "1" or facts.get("tls-self-signed") != "1":
        fail(f"TLS: no handshake that fails on the self-signed certificate: {facts}")
    loaded_inside(objects, app, ["libqopensslbackend.so", "libssl.so.3", "libcrypto.so.3"])
    return objects


def feature_speech(executable, cwd, env, app, tmp):
    facts, objects = run_feature(executable, cwd, env, "speech")
    if "speechd" not in facts.get("speech-engines", "").split(","):
        fail(f"speech-dispatcher is not among the speech engines: {facts}")
    loaded_inside(objects, app, ["libqtexttospeech_speechd.so", "libspeechd.so.2"])
    return objects


def feature_print(executable, cwd, env, app, tmp):
    facts, objects = run_feature(executable, cwd, env, "print")
    loaded_inside(objects, app, ["libcupsprintersupport.so"])
    return objects


def feature_compose(executable, cwd, env, app, tmp):
    """A dead acute, then "e", under an X keyboard that has dead keys: "é"."""
    for tool in ("xdotool", "setxkbmap"):
        if not shutil.which(tool):
            raise Skipped(f"{tool} is not installed")
    # The US international layout: its apostrophe key is a dead acute.
    subprocess.run(["setxkbmap", "-layout", "us", "-variant", "intl"], env=env, check=True,
                   capture_output=True)

    def type_keys(process, facts):
        found = subprocess.run(["xdotool", "search", "--sync", "--name",
                                "^viravedad-feature-compose$"], env=env, capture_output=True,
                               text=True, timeout=30).stdout.split()
        if not found:
            fail("the compose check's window did not appear")
        subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], env=env, timeout=30,
                       capture_output=True)
        subprocess.run(["xdotool", "key", "--delay", "100", "dead_acute", "e"], env=env,
                       check=True, timeout=30, capture_output=True)

    try:
        facts, objects = run_feature(executable, cwd, dict(env, LANG="C.UTF-8"), "compose",
                                     during=type_keys)
    finally:
        subprocess.run(["setxkbmap", "-layout", "us"], env=env, capture_output=True)
    if facts.get("compose-typed") != "\u00e9":
        fail(f"a dead acute then e typed {facts.get('compose-typed')!r}, not 'é'")
    loaded_inside(objects, app, ["libcomposeplatforminputcontextplugin.so"])
    return objects


def feature_language(executable, cwd, env, app, tmp):
    spanish = dict(env, LANG="es_ES.UTF-8", LC_ALL="es_ES.UTF-8", LANGUAGE="es")
    facts, objects = run_feature(executable, cwd, spanish, "language")
    if facts.get("language-cancel") != "Cancelar":
        fail(f"Qt's Cancel button under a Spanish locale reads {facts.get('language-cancel')!r}"
             f" (translations from {facts.get('language-translations')})")
    if os.path.realpath(facts.get("language-translations", "")) != os.path.join(app,
                                                                              "translations"):
        fail(f"Qt's translations come from {facts.get('language-translations')}")
    return objects


# Each feature that loads plugins at its first use, with the plugins it answers for.
FEATURES = (
    ("downloads over https", feature_tls, ("tls/",)),
    ("reading aloud", feature_speech, ("texttospeech/",)),
    ("printing to a printer", feature_print, ("printsupport/",)),
    ("dead keys", feature_compose, ("platforminputcontexts/",)),
    ("Qt's dialogs in Spanish", feature_language, ()),
)


def desktop_string(value):
    """A desktop entry's string value as meant: its \\s, \\n, \\t, \\r and \\\\ escapes read."""
    return re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(
        m.group(1), m.group(1) if m.group(1) == "\\" else "\\" + m.group(1)), value)


def exec_arguments(value):
    """The arguments of an Exec value: quoted ones with \\" \\` \\$ \\\\ escaped, % doubled."""
    arguments, current, quoted, i, started = [], "", False, 0, False
    while i < len(value):
        c = value[i]
        if quoted and c == "\\" and i + 1 < len(value):
            current += value[i + 1]
            i += 2
            continue
        if c == '"':
            quoted, started = not quoted, True
        elif c == " " and not quoted:
            if started:
                arguments.append(current)
            current, started = "", False
        elif c == "%" and value[i + 1:i + 2] == "%":
            current, started = current + "%", True
            i += 1
        else:
            current, started = current + c, True
        i += 1
    if started:
        arguments.append(current)
    return arguments


def check_menu_entry(app, tmp):
    """install-menu-entry.sh puts an entry that starts this very folder's program, and its
    icon, in the user's data folder, and --remove takes both away."""
    home = os.path.join(tmp, "menu-home")
    os.mkdir(home)
    env = {"PATH": "/usr/bin:/bin", "HOME": home}
    script = os.path.join(app, "install-menu-entry.sh")
    added = subprocess.run([script], cwd=tmp, env=env, capture_output=True, text=True)
    if added.returncode != 0:
        fail(f"install-menu-entry.sh ended with {added.returncode}: {added.stderr}")
    entry = os.path.join(home, ".local/share/applications", DESKTOP_ID + ".desktop")
    icon = os.path.join(home, ".local/share/icons/hicolor/256x256/apps", DESKTOP_ID + ".png")
    for path in (entry, icon):
        if not os.path.isfile(path):
            fail(f"install-menu-entry.sh made no {path}: {os.listdir(home)}")
    text = open(entry, encoding="utf-8").read()
    exec_line = re.search(r"^Exec=(.*)$", text, re.M).group(1)
    arguments = exec_arguments(desktop_string(exec_line))
    if arguments != [os.path.join(app, "viravedad")]:
        fail(f"the menu entry starts {arguments}, not {app}/viravedad ({exec_line})")
    if re.search(r"^Icon=(.*)$", text, re.M).group(1) != DESKTOP_ID:
        fail("the menu entry names another icon")
    if shutil.which("desktop-file-validate"):
        valid = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        if valid.returncode != 0 or valid.stdout.strip():
            fail(f"the menu entry is not valid: {valid.stdout}{valid.stderr}")
    removed = subprocess.run([script, "--remove"], cwd=tmp, env=env, capture_output=True,
                             text=True)
    if removed.returncode != 0 or os.path.exists(entry) or os.path.exists(icon):
        fail(f"install-menu-entry.sh --remove left the entry or icon: {removed.stderr}")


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
    editions = texts["editions.txt"]
    if "public domain" not in editions or "trademark" not in editions:
        fail("licenses/editions.txt does not state the editions' status")
    if "snapshot.debian.org/package/qt6-base/" not in readme:
        fail("licenses/README.txt does not say where Qt's source is")
    return len(packages)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--probe", required=True, help="folder holding generic/<probe>.so")
    parser.add_argument("--features", required=True,
                        help="folder holding generic/<feature probe>.so")
    options = parser.parse_args()
    build = os.path.realpath(options.build)
    source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))

    archives = sorted(glob.glob(os.path.join(build, "viravedad-*-linux-x86_64.tar.xz")))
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

        readme = open(os.path.join(app, "README.txt"), encoding="utf-8").read()
        for needed in ("install-menu-entry.sh", "libEGL", "libgssapi", "speech-dispatcher"):
            if needed not in readme:
                fail(f"README.txt says nothing of {needed}")
        check_menu_entry(app, tmp)

        # The probes, copied out of the build tree.
        probe = os.path.join(tmp, "probe")
        shutil.copytree(os.path.join(options.probe, "generic"), os.path.join(probe, "generic"))
        features = os.path.join(tmp, "features")
        shutil.copytree(os.path.join(options.features, "generic"),
                        os.path.join(features, "generic"))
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

            skipped = {}
            runs = {"X11": loaded_objects(executable, tmp, x11, "libqxcb.so",
                                          check_window_class)}
            if weston:
                wayland = dict(env, WAYLAND_DISPLAY="wl-check", QT_QPA_PLATFORM="wayland")
                runs["Wayland"] = loaded_objects(executable, tmp, wayland,
                                                 "libqwayland-generic.so")

            # Each feature used once, on X11, through the archive's own program.
            feature_env = dict(x11, QT_PLUGIN_PATH=features)
            for name, check, _ in FEATURES:
                try:
                    runs[name] = check(executable, tmp, feature_env, app, tmp)
                except Skipped as reason:
                    skipped[name] = str(reason)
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
        for name, _, plugins in FEATURES:
            if name in skipped:
                print(f"{name}: not tried, {skipped[name]}")
                unused = [p for p in unused if not any(f"plugins/{d}" in p for d in plugins)]
        if unused:
            fail(f"the archive carries what no run loaded: {unused}")
        print(f"Started from {archive}: {len(carried)} libraries and plugins carried, each "
              f"loaded ({', '.join(f'{k}: {len(v)} objects' for k, v in runs.items())}); "
              f"licences of {package_count} packages")
    if skipped:
        print("skipped: " + "; ".join(f"{k}: {v}" for k, v in skipped.items()))
        return SKIP
    return 0


if __name__ == "__main__":
    sys.exit(main())
