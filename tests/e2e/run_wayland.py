#!/usr/bin/env python3
"""The real program on Wayland, under a headless sway (wlroots) of its own:
input through wayvnc's virtual pointer and keyboard, driven by a small RFB
client, screenshots by grim. The scenarios of the X11 run, at an output
scale: the menu by its access keys and the open dialog, read-outs at
several pixels, a right drag with the status texts, a left click and a
middle-click segment, the chart's read-out, the help box, a damaged file's
message box, and a drop from a Wayland drag source.

Usage: run_wayland.py VIRESKA DRAG_SOURCE DATA_DIR SCALE
Exits 77 (skipped) where the compositor or Qt's Wayland plugin is missing.
VIRESKA_E2E_KEEP=1 keeps the scratch folder (logs, last screenshot);
VIRESKA_E2E_SCREENSHOT=FILE.png saves the screen with the chart's read-out."""
import glob
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rfb  # noqa: E402

SKIPPED = 77
APP_ID = "org.example.Vireska"
BACKGROUND = (80, 80, 115)  # what the view shows where the picture is not


class Failure(Exception):
    pass


def ok(what):
    print("ok: " + what, flush=True)


def check(condition, what):
    if not condition:
        raise Failure(what)


def colour_at(x, y):
    """The colour of pixel (x, y) of the position picture."""
    return (x % 256, y % 256, (3 * x + 5 * y) % 256)


def write_position_picture(path, w=400, h=350):
    """A bitmap whose every pixel tells where it is."""
    row = (3 * w + 3) & ~3
    data = bytearray()
    for y in reversed(range(h)):
        line = bytearray()
        for x in range(w):
            r, g, b = colour_at(x, y)
            line += bytes((b, g, r))
        data += line + bytes(row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


class Image:
    """A binary PPM: grim's screenshots and djpeg's output."""

    def __init__(self, data):
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        check(fields[0] == b"P6", "not a PPM image")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[at + 1:]

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def region(self, x, y, w, h):
        return b"".join(self.pixels[3 * ((y + j) * self.width + x):3 * ((y + j) * self.width + x + w)]
                        for j in range(h))

    def colours(self, x, y, w, h):
        region = self.region(x, y, w, h)
        return {tuple(region[i:i + 3]) for i in range(0, len(region), 3)}


class Session:
    """A headless sway, wayvnc on a loopback port and an RFB client, with
    the program's own runtime folder. sway refuses to run as root: as root,
    the compositor and wayvnc run as nobody, and the program as root
    reaches their socket by its path."""

    def __init__(self, work, scale):
        self.work, self.scale = work, scale
        self.procs = []
        self.as_compositor = []
        self.run = os.path.join(work, "run")
        self.client_run = os.path.join(work, "client-run")
        os.makedirs(self.run, mode=0o700)
        os.makedirs(self.client_run, mode=0o700)
        os.chmod(work, 0o755)
        if os.getuid() == 0:
            os.chown(self.run, 65534, 65534)
            self.as_compositor = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        config = os.path.join(work, "sway.conf")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 resolution %dx%d position 0 0 scale %d\n"
                    % (1280 * scale, 800 * scale, scale))
            f.write("focus_follows_mouse no\n")
            f.write('for_window [app_id="org.example.vireska-drag-source"] '
                    "floating enable, move position 1000 560\n")
        os.chmod(config, 0o644)
        env = {"HOME": work, "XDG_RUNTIME_DIR": self.run, "PATH": os.environ["PATH"],
               "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
               "WLR_RENDERER": "pixman"}
        self.spawn(self.as_compositor + ["sway", "-c", config], env, "sway.log")
        deadline = time.monotonic() + 20
        while True:
            sockets = [p for p in glob.glob(os.path.join(self.run, "wayland-*"))
                       if not p.endswith(".lock")]
            ipc = glob.glob(os.path.join(self.run, "sway-ipc.*.sock"))
            if sockets and ipc:
                break
            check(time.monotonic() < deadline, "sway did not start: " + self.log("sway.log"))
            time.sleep(0.1)
        self.display, self.ipc = sockets[0], ipc[0]
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
        probe.close()
        env = dict(env, WAYLAND_DISPLAY=os.path.basename(self.display))
        self.spawn(self.as_compositor + ["wayvnc", "127.0.0.1", str(port)], env, "wayvnc.log")
        # Its keyboard must be there before the program starts: one that
        # comes only for a key press arrives before Qt has bound it.
        self.input = rfb.Rfb(port)
        self.client_env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "QT_SCALE_FACTOR")}
        self.client_env.update(QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY=self.display,
                               XDG_RUNTIME_DIR=self.client_run, HOME=os.path.join(work, "home"))
        os.makedirs(self.client_env["HOME"])

    def spawn(self, command, env, log, **kw):
        out = open(os.path.join(self.work, log), "w")
        proc = subprocess.Popen(command, env=env, stdout=kw.pop("stdout", out), stderr=out,
                                stdin=subprocess.DEVNULL, **kw)
        self.procs.append(proc)
        return proc

    def log(self, name):
        with open(os.path.join(self.work, name)) as f:
            return f.read()[-2000:]

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()

    def sway(self, *args):
        out = subprocess.run(["swaymsg", "-s", self.ipc] + list(args), capture_output=True,
                             text=True, timeout=10)
        check(out.returncode == 0, "swaymsg %s: %s" % (args, out.stdout + out.stderr))
        return out.stdout

    def windows(self):
        found = []

        def walk(node):
            if node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(self.sway("-t", "get_tree")))
        return found

    def wait_window(self, test, what, seconds=20):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            for w in self.windows():
                if test(w):
                    return w
            time.sleep(0.1)
        raise Failure("no window " + what)

    def wait_gone(self, con_id, what, seconds=10):
        deadline = time.monotonic() + seconds
        while any(w["id"] == con_id for w in self.windows()):
            check(time.monotonic() < deadline, what + " did not close")
            time.sleep(0.1)

    def shot(self):
        path = os.path.join(self.work, "shot.ppm")
        subprocess.run(["grim", "-t", "ppm", path], env=self.client_env, check=True, timeout=20)
        with open(path, "rb") as f:
            return Image(f.read())


class Window:
    """The main window's parts in device pixels, from the compositor's tree."""

    def __init__(self, session, node):
        s = session.scale
        self.node = node
        # sway reports whole logical pixels, where it also draws the window.
        self.x = (node["rect"]["x"] + node["window_rect"]["x"]) * s
        self.y = (node["rect"]["y"] + node["window_rect"]["y"]) * s
        menu = node["window_rect"]["height"] - 324
        check(10 < menu < 50, "menu bar %d high" % menu)
        self.view = (self.x, self.y + menu * s)
        self.chart = (self.x + 336 * s, self.y + menu * s)
        self.status = (self.x, self.y + (menu + 300) * s)


def main():
    prog, drag_source, data, scale = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    for tool in ("sway", "wayvnc", "grim", "swaymsg"):
        if not shutil.which(tool):
            print("SKIP: %s is not installed" % tool)
            return SKIPPED
    plugins = glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so")
    if not plugins:
        print("SKIP: Qt's Wayland platform plugin (qt6-wayland) is not installed")
        return SKIPPED
    work = tempfile.mkdtemp(prefix="vireska-wl-", dir="/tmp")  # typed into the dialog
    session = None
    try:
        session = Session(work, scale)
        run(session, prog, drag_source, data)
        print("1 passed, 0 failed")
        return 0
    except Failure as e:
        print("FAIL: %s" % e)
        if session:
            for log in ("prog.log", "sway.log", "wayvnc.log"):
                if os.path.exists(os.path.join(work, log)):
                    print("--- %s\n%s" % (log, session.log(log)))
        return 1
    finally:
        if session:
            session.stop()
        if not os.environ.get("VIRESKA_E2E_KEEP"):
            shutil.rmtree(work, ignore_errors=True)


def run(session, prog, drag_source, data):
    s, keys, work = session.scale, session.input, session.work
    shutil.copy(os.path.join(data, "jpeg", "testorig.jpg"), os.path.join(work, "photo.jpg"))
    shutil.copy(os.path.join(data, "bmpsuite", "b", "badbitcount.bmp"), os.path.join(work, "bad.bmp"))
    write_position_picture(os.path.join(work, "where.bmp"))
    djpeg = subprocess.run(["djpeg", "-dct", "float", os.path.join(work, "photo.jpg")],
                           capture_output=True, check=True).stdout
    photo = Image(djpeg)

    program = session.spawn([prog], session.client_env, "prog.log")

    # Every check of what an input made waits for the frame that answers it,
    # screenshot after screenshot: on a busy machine it may come late.
    # `what` says what went wrong, from the last screenshot where it is a
    # function.
    def wait_screen(test, what, seconds=20):
        deadline = time.monotonic() + seconds
        while True:
            shot = session.shot()
            if test(shot):
                return shot
            if time.monotonic() > deadline:
                shutil.copy(os.path.join(work, "shot.ppm"), os.path.join(work, "failed.ppm"))
                raise Failure(what(shot) if callable(what) else what)
            time.sleep(0.1)

    def wait_colour(x, y, want, what):
        """Waits until (x, y) shows `want`; `what` is told what it showed."""
        return wait_screen(lambda shot: shot.at(x, y) == want, lambda shot: what % (shot.at(x, y),))

    node = session.wait_window(lambda w: w.get("app_id") == APP_ID, "with app_id " + APP_ID)
    check(node["name"] == "Vireska", "the window is titled %r" % node["name"])
    check(node.get("shell") == "xdg_shell", "not a native Wayland window: %s" % node.get("shell"))
    desktop = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data",
                           APP_ID + ".desktop")
    check(os.path.exists(desktop), "no desktop entry named after the app_id")
    ok("native xdg-shell window titled Vireska, app_id %s (its desktop entry names the icon)"
       % APP_ID)
    # The decoration is agreed on after the window first maps.
    node = session.wait_window(lambda w: w.get("app_id") == APP_ID and w["border"] != "none",
                               "with the compositor's decorations", seconds=5)
    check(node["deco_rect"]["height"] > 0 and node["border"] == "normal",
          "the compositor draws no title bar: %s" % node["border"])
    ok("the compositor's decorations: a title bar of %d pixels" % node["deco_rect"]["height"])
    main_id = node["id"]

    def placed(command):
        session.sway("[con_id=%d] %s" % (main_id, command))
        time.sleep(0.5)
        return Window(session, session.wait_window(lambda w: w["id"] == main_id, "main"))

    # Floating, at the size the program asks for, centred as sway places it.
    win = placed("floating enable")
    check(win.node["window_rect"]["width"] == 673, "width %d" % win.node["window_rect"]["width"])
    vx, vy = win.view
    cx, cy = win.chart
    shot = wait_screen(lambda shot: shot.colours(cx, cy, 330 * s, 300 * s) == {(0, 0, 0)},
                       "the chart is not solid black")
    background = shot.at(vx + 5 * s, vy + 5 * s)
    check(shot.colours(vx, vy, 330 * s, 300 * s) == {background},
          "the view is not the window's background")
    ok("window 673 wide; chart solid black, view the window background")

    def hover(x, y, step=1):
        # A pointer that comes in from outside only enters, with no motion
        # that Qt hands on: a step inside first (back from a widget's last
        # row or column: a negative step).
        keys.move(x + step, y + step)
        time.sleep(0.05)
        keys.move(x, y)

    def focus_main():
        session.sway("[con_id=%d] focus" % main_id)
        time.sleep(0.2)

    def new_window(what, before):
        return session.wait_window(lambda w: w["id"] not in before and w.get("pid") == program.pid,
                                   what)

    def known():
        return {w["id"] for w in session.windows()}

    # The help box by its access key: a transient child, floated over the window.
    focus_main()
    before = known()
    keys.key("alt+p")
    box = new_window("for the help box", before)
    check(box["name"] == "Opis programu", "help box titled %r" % box["name"])
    check(box["type"] == "floating_con", "the help box is tiled, not floating over the window")
    keys.key("Return")
    session.wait_gone(box["id"], "the help box")
    ok("Alt+P showed 'Opis programu' floating over the window; Enter closed it")

    def park():
        # The compositor draws its cursor into screenshots: out of the way.
        keys.move(1270 * s, 790 * s)
        time.sleep(0.1)

    def open_by_menu(path, expect_box=False):
        focus_main()
        park()
        before = known()
        keys.key("alt+o")
        time.sleep(0.4)
        keys.key("o")
        dialog = new_window("for the open dialog", before)
        check(dialog["name"].startswith("Otw"), "dialog titled %r" % dialog["name"])
        check(dialog["type"] == "floating_con", "the open dialog is not floating over the window")
        time.sleep(0.5)
        keys.type(path)
        time.sleep(0.3)
        keys.key("Return")
        session.wait_gone(dialog["id"], "the open dialog")
        if expect_box:
            return new_window("for the message box", before | {dialog["id"]})
        time.sleep(0.5)

    def shows_photo(shot):
        # Every photo pixel as an s x s block at the view's corner.
        for y in range(photo.height):
            row = photo.pixels[3 * y * photo.width:3 * (y + 1) * photo.width]
            blocks = b"".join(row[3 * x:3 * x + 3] * s for x in range(photo.width))
            for j in range(s):
                at = 3 * ((vy + y * s + j) * shot.width + vx)
                if shot.pixels[at:at + len(blocks)] != blocks:
                    return False
        return True

    open_by_menu(os.path.join(work, "photo.jpg"))
    wait_screen(shows_photo, "the view does not show the photo's pixels (djpeg's)")
    ok("Alt+O, O opened the dialog floating; the typed photo shows with djpeg's pixels")

    open_by_menu(os.path.join(work, "where.bmp"))
    wait_screen(lambda shot: shot.at(vx, vy) == (0, 0, 0) and shot.at(vx + s, vy) == colour_at(1, 0),
                "the position picture is not at the view's corner")

    def read_outs(where, points):
        for (px, py) in points:
            for (dx, dy) in ((0, 0), (s - 1, s - 1)):
                # From the pixel beside it first, whose read-out differs: the
                # frame awaited is then the one that answers this move.
                for x in (px + 1 if px < 269 else px - 1, px):
                    hover(vx + x * s + dx, vy + py * s + dy, -1 if py == 299 else 1)
                    wait_colour(vx + 300 * s, vy + 90 * s, colour_at(x, py),
                                "%s: the pointer on pixel (%d, %d), device +(%d, %d), reads %%s, "
                                "not %s" % (where, x, py, dx, dy, colour_at(x, py)))
        ok("%s: the read-out shows the pixel under the pointer, at a block's first and last "
           "device pixel" % where)

    if s == 1:
        # Half of the first column lies left of the window for sway's input.
        read_outs("centred by sway at a half pixel",
                  ((123, 77), (10, 10), (200, 150), (1, 0), (269, 299)))
    # At a whole position. At 2x sway would centre the window at half a
    # logical pixel, draw it a device pixel to the left and send the same
    # positions as for a window placed where it is drawn: no client can
    # tell the two apart, so the run places it.
    win = placed("move position 40 60")
    vx, vy = win.view
    cx, cy = win.chart
    read_outs("at a whole position", ((123, 77), (10, 10), (200, 150), (0, 0), (269, 299)))

    # A left click samples the pixel under the pointer: the chart's read-out
    # shows it.
    hover(vx + 201 * s + s - 1, vy + 150 * s)
    time.sleep(0.2)
    keys.click(1)
    time.sleep(0.3)
    hover(cx + 10 * s, cy + 200 * s)
    wait_colour(cx + 322 * s, cy + 30 * s, colour_at(201, 150),
                "the click sampled %s, not pixel (201, 150)")
    ok("a left click sampled pixel (201, 150); the chart's read-out shows it")

    # A vertical segment by two middle clicks: 41 samples more, 42 in all,
    # ChartStep 7: the newest from column 287, the one before it left of it.
    hover(vx + 50 * s, vy + 20 * s)
    time.sleep(0.2)
    keys.click(2)
    time.sleep(0.2)
    hover(vx + 50 * s, vy + 60 * s + s - 1)
    time.sleep(0.2)
    keys.click(2)
    time.sleep(0.3)
    # In an order where each read-out differs from the one before.
    for column, pixel in ((287, (50, 60)), (286, (50, 59)), (6, (201, 150)), (7 * 40, (50, 59)),
                          (7, (50, 20))):
        hover(cx + column * s + s - 1, cy + 150 * s)
        shot = wait_colour(cx + 322 * s, cy + 30 * s, colour_at(*pixel),
                           "the chart at column %d reads %%s, not pixel %s" % (column, pixel))
        check(shot.at(cx + 270 * s, cy + 110 * s) == (255, 255, 255), "no read-out box on the chart")
    ok("two middle clicks added the segment (50, 20)-(50, 60); the chart's read-out follows "
       "the pointer's column")
    if os.environ.get("VIRESKA_E2E_SCREENSHOT"):
        subprocess.run(["grim", os.environ["VIRESKA_E2E_SCREENSHOT"]], env=session.client_env)

    # A right drag by (20, 10) moves the picture, and the status bar says so;
    # back again, it says what it said before.
    status_before = session.shot().region(win.status[0], win.status[1], 300 * s, 20 * s)
    start = (vx + 100 * s, vy + 100 * s)
    hover(*start)
    time.sleep(0.2)
    keys.press(3)
    for step in range(1, 5):
        keys.move(start[0] + 5 * step * s, start[1] + 2 * step * s + (step % 2) * s // 2)
        time.sleep(0.05)
    keys.move(start[0] + 20 * s, start[1] + 10 * s)
    time.sleep(0.1)
    keys.release(3)
    for (x, y) in ((0, 0), (123, 77), (200, 150)):
        shot = wait_colour(vx + (x + 20) * s, vy + (y + 10) * s, colour_at(x, y),
                           "after the drag view (%d, %d) shows %%s, not pixel (%d, %d)"
                           % (x + 20, y + 10, x, y))
    check(shot.at(vx + 5 * s, vy + 5 * s) == BACKGROUND, "the uncovered view is not rgb(80, 80, 115)")
    status_moved = shot.region(win.status[0], win.status[1], 300 * s, 20 * s)
    check(status_moved != status_before, "the status bar did not change with the drag")
    hover(*start)
    time.sleep(0.1)
    keys.press(3)
    keys.move(start[0] - 20 * s, start[1] - 10 * s)
    time.sleep(0.1)
    keys.release(3)
    shot = wait_colour(vx, vy, (0, 0, 0), "the drag back did not bring the picture home: %s")
    check(shot.region(win.status[0], win.status[1], 300 * s, 20 * s) == status_before,
          "after the drag back the status bar does not say what it said before")
    ok("a right drag moved the picture by (20, 10), the status texts with it, and back")

    # A damaged file: its message box over the window, Enter closes it. The
    # picture is gone: the view keeps its last rendering, whatever the mouse.
    park()
    view_before = session.shot().region(vx, vy, 330 * s, 300 * s)
    box = open_by_menu(os.path.join(work, "bad.bmp"), expect_box=True)
    check(box["type"] == "floating_con", "the message box is not floating over the window")
    keys.key("Return")
    session.wait_gone(box["id"], "the message box")
    hover(vx + 20 * s, vy + 20 * s)
    time.sleep(0.3)
    park()
    check(session.shot().region(vx, vy, 330 * s, 300 * s) == view_before,
          "after the damaged file the view changed")
    check(program.poll() is None, "the program ended")
    ok("a damaged file showed a message box over the window; the view keeps its last rendering")

    # A drop from another program's window: taken as a copy.
    source = session.spawn([drag_source, os.path.join(work, "photo.jpg")], session.client_env,
                           "drag.log", stdout=subprocess.PIPE)
    src = session.wait_window(lambda w: w.get("app_id") == "org.example.vireska-drag-source",
                              "for the drag source")
    time.sleep(0.5)
    sx = (src["rect"]["x"] + src["window_rect"]["x"] + 40) * s
    sy = (src["rect"]["y"] + src["window_rect"]["y"] + 40) * s
    hover(sx, sy)
    time.sleep(0.3)
    keys.press(1)
    time.sleep(0.3)
    target = (vx + 100 * s, vy + 100 * s)
    for step in range(1, 11):
        keys.move(sx + (target[0] - sx) * step // 10, sy + (target[1] - sy) * step // 10)
        time.sleep(0.05)
    time.sleep(0.3)
    keys.release(1)
    try:
        told = source.communicate(timeout=10)[0].decode().strip()
    except subprocess.TimeoutExpired:
        raise Failure("the drag source never heard how its drag ended")
    check(told == "copy", "the drop was taken as %r, not as a copy" % told)
    park()
    wait_screen(shows_photo, "the dropped photo is not shown")
    ok("a drop from a Wayland drag source opened the photo, taken as a copy")

    # Closed as the compositor closes a window: the program ends with 0.
    session.sway("[con_id=%d] kill" % main_id)
    try:
        code = program.wait(10)
    except subprocess.TimeoutExpired:
        raise Failure("the program still runs after its window was closed")
    check(code == 0, "exit code %d" % code)
    ok("closed by the compositor with exit code 0")


if __name__ == "__main__":
    sys.exit(main())
