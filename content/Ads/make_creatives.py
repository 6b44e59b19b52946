#!/usr/bin/env python3
"""Writes the house-ad creatives (banner, interstitial, rewarded video) as PNG
files next to this script. Standard library only: pixels are drawn in plain
Python and written with zlib. The balls, their numbers and the grass take the
game's own colours from its ball table and first colour set, so the ads look
like the game. Run again after changing a design or those colours."""
import json
import math
import os
import struct
import zlib

# 5x7 glyphs of the letters the creatives use.
GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "G": ["01111", "10000", "10000", "10011", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "!": ["00100", "00100", "00100", "00100", "00100", "00000", "00100"],
    " ": ["00000"] * 7,
}


class Canvas:
    def __init__(self, width, height, color):
        self.width = width
        self.height = height
        self.pixels = [list(color) for _ in range(width * height)]

    def put(self, x, y, color):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = list(color)

    def rect(self, x0, y0, x1, y1, color):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.pixels[y * self.width + x] = list(color)

    def vertical_gradient(self, top, bottom):
        for y in range(self.height):
            t = y / max(1, self.height - 1)
            c = [round(top[i] + (bottom[i] - top[i]) * t) for i in range(3)] + [255]
            for x in range(self.width):
                self.pixels[y * self.width + x] = list(c)

    def disc(self, cx, cy, r, color, shade=True):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                d = math.hypot(x - cx, y - cy)
                if d <= r:
                    k = 1.0
                    if shade:
                        # Light from the upper left.
                        k = 0.75 + 0.25 * max(0.0, 1 - math.hypot(x - (cx - r / 3), y - (cy - r / 3)) / r)
                    self.put(x, y, [min(255, round(color[i] * k)) for i in range(3)] + [255])

    def text(self, x, y, string, scale, color):
        for ch in string:
            glyph = GLYPHS[ch]
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit == "1":
                        self.rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, color)
            x += 6 * scale

    def text_width(self, string, scale):
        return len(string) * 6 * scale - scale

    def centered(self, y, string, scale, color):
        self.text((self.width - self.text_width(string, scale)) // 2, y, string, scale, color)

    def png(self, path):
        raw = bytearray()
        for y in range(self.height):
            raw.append(0)
            for x in range(self.width):
                raw.extend(self.pixels[y * self.width + x])

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", header))
            out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
            out.write(chunk(b"IEND", b""))


HERE = os.path.dirname(os.path.abspath(__file__))
STAGES = os.path.join(HERE, "..", "Stages")


def rgb(values):
    """An opaque 8-bit RGBA colour from the game's 0..1 components."""
    return tuple(round(max(0.0, min(1.0, v)) * 255) for v in values[:3]) + (255,)


def load_ball_colors():
    """Number -> (ball colour, number colour) from the game's ball table."""
    with open(os.path.join(STAGES, "BallDataList.json"), encoding="utf-8") as f:
        table = json.load(f)["DataList"]
    return {entry["Number"]: (rgb(entry["Material"]["color"]), rgb(entry["NumberColor"])) for entry in table}


def load_grass():
    with open(os.path.join(STAGES, "GroundColorDataList.json"), encoding="utf-8") as f:
        stripe = json.load(f)["groundColorList"][0]["StripeMaterial"]
    return rgb(stripe["color"]), rgb(stripe["stripeColor"])


BALLS = load_ball_colors()
GREEN, DARK_GREEN = load_grass()
WHITE = (255, 255, 255, 255)
YELLOW = (255, 214, 10, 255)
NAVY = (20, 30, 60, 255)


def green_stripes(c, y0, y1, stripe):
    for y in range(y0, y1):
        color = GREEN if (y // stripe) % 2 == 0 else DARK_GREEN
        for x in range(c.width):
            c.pixels[y * c.width + x] = list(color)


def banner(path):
    c = Canvas(640, 100, NAVY)
    c.vertical_gradient((30, 60, 120), (12, 24, 56))
    ball, number = BALLS[2]
    c.disc(50, 50, 34, ball)
    c.text(34 + 4, 36, "2", 4, number)
    c.text(100, 22, "MERGE TO 2048", 4, WHITE)
    c.text(100, 64, "PLAY NOW", 2, YELLOW)
    c.rect(500, 28, 620, 72, YELLOW)
    c.text(518, 40, "PLAY", 3, NAVY)
    c.png(path)


def full_screen(path, title, subtitle, numbers):
    c = Canvas(600, 900, NAVY)
    c.vertical_gradient((24, 44, 96), (8, 16, 40))
    green_stripes(c, 520, 820, 30)
    c.centered(80, title, 8, WHITE)
    c.centered(170, subtitle, 4, YELLOW)
    for i, value in enumerate(numbers):
        ball, number = BALLS[value]
        label = str(value)
        cx = 150 + i * 150
        c.disc(cx, 600 - (i % 2) * 40, 55, ball)
        c.text(cx - c.text_width(label, 5) // 2, 600 - (i % 2) * 40 - 17, label, 5, number)
    c.disc(300, 760, 38, (10, 10, 10), shade=False)
    c.rect(180, 840, 420, 890, YELLOW)
    c.centered(852, "PLAY NOW", 4, NAVY)
    c.png(path)


def main():
    banner(os.path.join(HERE, "banner.png"))
    full_screen(os.path.join(HERE, "interstitial.png"), "QUORL", "MERGE TO 2048!", [2, 4, 8])
    full_screen(os.path.join(HERE, "rewarded.png"), "WATCH", "GET A REWARD", [16, 32, 64])


if __name__ == "__main__":
    main()
