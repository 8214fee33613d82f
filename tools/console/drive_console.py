"""Plays a short game on the Linux console of a virtual machine through the
QEMU monitor (keys with sendkey, screens with screendump), keeps a
screenshot of each step and checks what the screens and the serial console
show. Usage: drive_console.py MONITOR_SOCKET SERIAL_LOG OUTPUT_FOLDER

The screen is the VGA's text mode, 720 x 400: 80 x 25 cells of 9 x 16 pixels,
in the console's palette (the VGA's) as QEMU's screendump gives it."""

import os
import socket
import struct
import sys
import time
import zlib

CELL_WIDTH, CELL_HEIGHT = 9, 16
BLACK = (0, 0, 0)
BLUE = (0, 0, 168)
RED = (168, 0, 0)
CYAN = (0, 168, 168)
BROWN = (168, 87, 0)
LIGHT_GREY = (168, 168, 168)
WHITE = (255, 255, 255)
# Scan lines above the cursor's: comparing them tells text changes from the
# blinking cursor.
TEXT_LINES = range(0, 12)
CURSOR_LINES = range(12, 16)


class Monitor:
    """The QEMU monitor on a unix socket: a command, then its prompt."""

    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX)
        self.sock.connect(path)
        self.sock.settimeout(30)
        self._until_prompt()

    def _until_prompt(self):
        data = b""
        while not data.endswith(b"(qemu) "):
            chunk = self.sock.recv(65536)
            if not chunk:
                raise RuntimeError("the QEMU monitor closed")
            data += chunk
        return data

    def command(self, line):
        self.sock.sendall(line.encode() + b"\n")
        return self._until_prompt()


class Screen:
    def __init__(self, ppm):
        magic, size, depth, self.pixels = ppm.split(b"\n", 3)
        assert magic == b"P6" and depth == b"255", "screendump gives P6 PPM"
        self.width, self.height = map(int, size.split())

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def cell(self, column, row, lines=range(CELL_HEIGHT)):
        """The pixels of 1-based cell (column, row), scan lines `lines`."""
        x0, y0 = (column - 1) * CELL_WIDTH, (row - 1) * CELL_HEIGHT
        return [self.pixel(x0 + dx, y0 + dy) for dy in lines for dx in range(CELL_WIDTH)]

    def colours(self, columns, rows, lines=range(CELL_HEIGHT)):
        found = {}
        for row in rows:
            for column in columns:
                for rgb in self.cell(column, row, lines):
                    found[rgb] = found.get(rgb, 0) + 1
        return found

    def text(self):
        """The screen with the cursor's scan lines left out."""
        return [self.cell(c, r, TEXT_LINES) for r in range(1, 26) for c in range(1, 81)]

    def save_png(self, path):
        raw = b"".join(b"\0" + self.pixels[y * self.width * 3:(y + 1) * self.width * 3]
                       for y in range(self.height))
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            out.write(chunk(b"IEND", b""))


class Console:
    def __init__(self, monitor_path, serial_log, folder):
        self.monitor = Monitor(monitor_path)
        self.serial_log = serial_log
        self.folder = folder
        self.failures = 0
        self.dump_path = os.path.join(folder, "dump.ppm")

    def screen(self):
        self.monitor.command("screendump " + self.dump_path)
        with open(self.dump_path, "rb") as ppm:
            return Screen(ppm.read())

    def key(self, name):
        self.monitor.command("sendkey " + name)

    def wait_for(self, what, condition, timeout=60):
        """A screen that meets `condition`, polled a few times a second, once
        the game has finished drawing it (or blinks only)."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if condition(screen):
                return self.settled(screen)
            if time.monotonic() > deadline:
                self.shot(what + "-timeout", screen)
                raise RuntimeError("no " + what + " within %d s" % timeout)
            time.sleep(0.25)

    def settled(self, screen, tries=6):
        """The screen once two dumps in a row show the same text, or after
        a few tries where something blinks."""
        for _ in range(tries):
            time.sleep(0.3)
            later = self.screen()
            if later.text() == screen.text():
                return later
            screen = later
        return screen

    def series(self, count=8, gap=0.3):
        """Screens a little apart, for what blinks (the cursor, blinking text)."""
        screens = []
        for _ in range(count):
            screens.append(self.screen())
            time.sleep(gap)
        return screens

    def shot(self, name, screen):
        path = os.path.join(self.folder, name + ".png")
        screen.save_png(path)
        return path

    def check(self, what, passed, detail=""):
        print(("ok     " if passed else "FAILED ") + what + (" (" + detail + ")" if detail else ""))
        if not passed:
            self.failures += 1

    def serial(self):
        with open(self.serial_log, "rb") as log:
            return log.read().decode("utf-8", "replace")


def lit(pixels):
    return any(rgb != BLACK for rgb in pixels)


def glyph(screen, column, row):
    """Which of a cell's pixels are lit, in whatever colours."""
    pixels = screen.cell(column, row, TEXT_LINES)
    background = max(set(pixels), key=pixels.count)
    return [rgb != background for rgb in pixels]


def blinking_cursor_cells(screens):
    """Cells whose cursor lines change across `screens` while their text
    lines stay: where the console's blinking cursor stands."""
    cells = []
    for row in range(1, 26):
        for column in range(1, 81):
            texts = {tuple(s.cell(column, row, TEXT_LINES)) for s in screens}
            lows = {tuple(s.cell(column, row, CURSOR_LINES)) for s in screens}
            if len(texts) == 1 and len(lows) > 1:
                cells.append((column, row))
    return cells


def menu_shown(named):
    def condition(screen):
        esc_item = lit(sum((screen.cell(c, 24) for c in range(26, 36)), []))
        name = CYAN in screen.colours(range(51, 53), [20])
        return esc_item and name == named
    return condition


def play(console):
    menu = console.wait_for("menu", menu_shown(named=False), timeout=120)
    menu_series = [menu] + console.series()
    console.shot("1-menu", menu)
    items = menu.colours(range(26, 36), [24])
    hidden = menu.colours(range(27, 55), range(17, 20))
    console.check("menu: light grey after the title's bright colours, the game items unseen in black",
                  LIGHT_GREY in items and WHITE not in items and set(hidden) == {BLACK},
                  "row 24: %s, rows 17-19: %s" % (sorted(items), sorted(hidden)))
    f4_phases = {LIGHT_GREY in s.colours(range(27, 48), [20]) for s in menu_series}
    console.check("menu: the name item blinks (the game's own blink)", f4_phases == {True, False})
    cursor = blinking_cursor_cells(menu_series)
    console.check("menu: the console's cursor blinks after \"<ESC> Ende\", as on the VGA",
                  cursor == [(36, 24)], "cursor cells %s" % cursor)

    console.key("f4")
    name_prompt = console.wait_for("name prompt", lambda s: not lit(sum((s.cell(c, 24) for c in range(26, 36)), [])))
    console.shot("2-name", name_prompt)
    for letter in "joe":
        console.key(letter)
    console.key("ret")
    named = console.wait_for("menu with the name", menu_shown(named=True))
    console.shot("3-menu-named", named)

    console.key("f1")
    game = console.wait_for("game screen", lambda s: s.colours(range(2, 22), range(4, 15)).get(BROWN, 0) > 10000)
    console.shot("4-game", game)
    view = game.colours(range(2, 22), range(4, 15))
    console.check("game: brown %s in the active view" % (BROWN,), view.get(BROWN, 0) > 10000,
                  "%d brown pixels" % view.get(BROWN, 0))
    header = game.colours(range(1, 81), [1])
    titles = game.colours(range(1, 81), [3])
    console.check("game: the views' titles in light grey after the header's white",
                  WHITE in header and LIGHT_GREY in titles and WHITE not in titles,
                  "row 3: %s" % sorted(rgb for rgb in titles if rgb != BLACK))

    # The cursor cell of view 0 is column 3 + 2x, row 5 + y; the moves
    # counter is in row 17.
    before = game.cell(3, 5, TEXT_LINES)
    console.key("ret")
    probed = console.wait_for("probe's answer", lambda s: s.cell(3, 5, TEXT_LINES) != before)
    console.shot("5-probe", probed)
    counter = lambda s: [s.cell(c, 17, TEXT_LINES) for c in range(40, 81)]
    console.check("probe: Enter probed the cursor cell and counted a move", counter(probed) != counter(game))

    # To (1, 2, 0), on none of the probe's rays: the marker is a new one.
    for key in ("right", "down", "down"):
        console.key(key)
    moved = console.wait_for("cursor at 1:2:0", lambda s: BLUE in s.colours([5], [7]))
    console.key("tab")
    marked = console.wait_for("marker", lambda s: s.cell(5, 7, TEXT_LINES) != moved.cell(5, 7, TEXT_LINES))
    console.shot("6-marker", marked)
    # The legend's "<ALT>: Marker" ends with the marker's glyph, in column 15.
    console.check("marker: Tab put the legend's marker glyph in the cursor cell",
                  glyph(marked, 5, 7) == glyph(marked, 15, 25))

    console.key("esc")
    hall = console.wait_for("hall of fame", lambda s: BROWN not in s.colours(range(1, 81), range(1, 26))
                            and RED in s.colours(range(30, 50), [1]) and LIGHT_GREY in s.colours(range(1, 81), [4]))
    console.shot("7-hall-of-fame", hall)
    table = hall.colours(range(1, 81), range(3, 24))
    console.check("hall of fame: the table in light grey, nothing left bright",
                  LIGHT_GREY in table and WHITE not in table, "%s" % sorted(rgb for rgb in table if rgb != BLACK))

    console.key("esc")
    console.shot("8-menu-again", console.wait_for("menu again", menu_shown(named=True)))
    console.key("esc")
    deadline = time.monotonic() + 30
    while "exited with status" not in console.serial() and time.monotonic() < deadline:
        time.sleep(0.25)
    end_series = console.series()
    console.shot("9-after-exit", end_series[0])
    status = [line for line in console.serial().splitlines() if "exited with status" in line]
    console.check("the program's exit status on the serial console is 0",
                  status == ["[init] astrion exited with status 0"], "; ".join(status) or "no status")
    cursor = blinking_cursor_cells(end_series)
    console.check("after the end: the console's cursor shows, in column 1 of a fresh line",
                  len(cursor) == 1 and cursor[0][0] == 1, "cursor cells %s" % cursor)


def main():
    monitor_path, serial_log, folder = sys.argv[1:4]
    console = Console(monitor_path, serial_log, folder)
    try:
        play(console)
    except (RuntimeError, OSError) as error:
        console.check("the game played through", False, str(error))
    finally:
        if os.path.exists(console.dump_path):
            os.remove(console.dump_path)
    return 1 if console.failures else 0


if __name__ == "__main__":
    sys.exit(main())
