"""Pointer and keyboard input for a Wayland compositor through wayvnc: a
minimal client of the public RFB protocol (version 3.8, no authentication)
that sends pointer and key events and never asks for pictures."""
import socket
import struct
import time

# X keysyms of the keys the tests press; printable ASCII is its own keysym.
KEYSYMS = {
    "Return": 0xFF0D, "Escape": 0xFF1B, "Tab": 0xFF09, "BackSpace": 0xFF08,
    "Down": 0xFF54, "Up": 0xFF52, "Left": 0xFF51, "Right": 0xFF53,
    "alt": 0xFFE9, "ctrl": 0xFFE3, "shift": 0xFFE1,
}
BUTTONS = {1: 1, 2: 2, 3: 4}  # left, middle, right as RFB's mask bits


class Rfb:
    def __init__(self, port, timeout=20.0):
        deadline = time.monotonic() + timeout
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
        version = self._read(12)
        if not version.startswith(b"RFB 003."):
            raise RuntimeError("not an RFB server: %r" % version)
        self.sock.sendall(b"RFB 003.008\n")
        count = self._read(1)[0]
        types = self._read(count)
        if 1 not in types:
            raise RuntimeError("the server wants authentication: %r" % types)
        self.sock.sendall(b"\x01")
        if struct.unpack(">I", self._read(4))[0] != 0:
            raise RuntimeError("the server refused the connection")
        self.sock.sendall(b"\x01")  # share the desktop
        self.width, self.height = struct.unpack(">HH", self._read(4))
        self._read(16)
        self._read(struct.unpack(">I", self._read(4))[0])
        self.buttons = 0
        self.x = self.y = 0

    def _read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise RuntimeError("the RFB server went away")
            data += chunk
        return data

    def _pointer(self):
        self.sock.sendall(struct.pack(">BBHH", 5, self.buttons, self.x, self.y))

    def move(self, x, y):
        self.x, self.y = x, y
        self._pointer()

    def press(self, button):
        self.buttons |= BUTTONS[button]
        self._pointer()

    def release(self, button):
        self.buttons &= ~BUTTONS[button]
        self._pointer()

    def click(self, button=1):
        self.press(button)
        time.sleep(0.05)
        self.release(button)

    def _key(self, keysym, down):
        self.sock.sendall(struct.pack(">BBxxI", 4, 1 if down else 0, keysym))

    def key(self, combo):
        """A key or a combination such as alt+o."""
        names = combo.split("+")
        syms = [KEYSYMS.get(n, ord(n) if len(n) == 1 else None) for n in names]
        if None in syms:
            raise ValueError("unknown key " + combo)
        for s in syms:
            self._key(s, True)
            time.sleep(0.02)
        for s in reversed(syms):
            self._key(s, False)
            time.sleep(0.02)

    def type(self, text):
        for ch in text:
            self._key(ord(ch), True)
            self._key(ord(ch), False)
            time.sleep(0.01)
