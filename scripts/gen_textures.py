#!/usr/bin/env python3
"""Draws the venues' textures, each at the two texture qualities.

    python3 scripts/gen_textures.py <high folder> <low folder>

gravel.png  the playing ground: packed sand strewn with small pebbles
stone.png   walls: courses of rough grey blocks in pale mortar
wood.png    borders: planks with their grain running along u

Every texture tiles (whatever is drawn across an edge comes in again on the
other side). The high folder gets them at HIGH_SIZE pixels a side; the low
folder gets the same pictures reduced LOW_FACTOR times by averaging, so that
switching quality changes the detail and never the colours. The game adds
one of the two folders to the 3D engine's resources by its texture quality
setting. The output is deterministic.
"""
import math
import os
import random
import struct
import sys
import zlib

HIGH_SIZE = 512
LOW_FACTOR = 4
NAMES = ("gravel.png", "stone.png", "wood.png")


class Picture:
    def __init__(self, size, colour):
        self.size = size
        self.pixels = [list(colour) for _ in range(size * size)]

    def at(self, x, y):
        return self.pixels[(y % self.size) * self.size + (x % self.size)]

    def put(self, x, y, colour):
        self.pixels[(y % self.size) * self.size + (x % self.size)] = [clamp(c) for c in colour]

    def shade(self, factor):
        """Multiplies each pixel by factor(x, y)."""
        n = self.size
        for y in range(n):
            for x in range(n):
                f = factor(x, y)
                p = self.pixels[y * n + x]
                self.pixels[y * n + x] = [clamp(c * f) for c in p]

    def reduced(self, factor):
        n = self.size // factor
        small = Picture(n, (0, 0, 0))
        area = factor * factor
        for y in range(n):
            for x in range(n):
                total = [0, 0, 0]
                for dy in range(factor):
                    row = (y * factor + dy) * self.size
                    for dx in range(factor):
                        p = self.pixels[row + x * factor + dx]
                        total[0] += p[0]
                        total[1] += p[1]
                        total[2] += p[2]
                small.pixels[y * n + x] = [int(round(t / area)) for t in total]
        return small

    def png(self):
        n = self.size
        rows = bytearray()
        for y in range(n):
            rows.append(0)
            for p in self.pixels[y * n:(y + 1) * n]:
                rows += bytes(p)

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        header = struct.pack(">IIBBBBB", n, n, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def clamp(value):
    return max(0, min(255, int(value)))


def value_noise(size, cells, rng):
    """Smooth tiling noise in [0, 1]: a cells x cells lattice, cosine-blended."""
    lattice = [[rng.random() for _ in range(cells)] for _ in range(cells)]
    step = size / cells

    def blend(t):
        return 0.5 - 0.5 * math.cos(math.pi * t)

    def sample(x, y):
        gx, gy = x / step, y / step
        x0, y0 = int(gx), int(gy)
        tx, ty = blend(gx - x0), blend(gy - y0)
        x0, y0 = x0 % cells, y0 % cells
        x1, y1 = (x0 + 1) % cells, (y0 + 1) % cells
        top = lattice[y0][x0] * (1 - tx) + lattice[y0][x1] * tx
        bottom = lattice[y1][x0] * (1 - tx) + lattice[y1][x1] * tx
        return top * (1 - ty) + bottom * ty
    return sample


def gravel():
    rng = random.Random(1907)
    n = HIGH_SIZE
    pic = Picture(n, (188, 160, 118))
    coarse = value_noise(n, 8, rng)
    fine = value_noise(n, 64, rng)
    pic.shade(lambda x, y: 0.86 + 0.16 * coarse(x, y) + 0.12 * fine(x, y) + 0.10 * (rng.random() - 0.5))
    # Pebbles, lit from the upper left, each with a soft shadow at its lower right.
    tones = [(150, 140, 128), (205, 190, 160), (120, 104, 86), (176, 168, 150), (226, 214, 190)]
    # 2 m of ground to a side: 4 mm a pixel, pebbles of 1 to 3 cm.
    for _ in range(2600):
        cx, cy = rng.randrange(n), rng.randrange(n)
        r = 1.2 + rng.random() ** 2 * 2.8
        squash = 0.65 + 0.35 * rng.random()
        angle = rng.random() * math.pi
        ca, sa = math.cos(angle), math.sin(angle)
        base = tones[rng.randrange(len(tones))]
        reach = int(r) + 3
        for dy in range(-reach, reach + 1):
            for dx in range(-reach, reach + 1):
                # Shadow first, offset down-right.
                sx, sy = dx - 1.2, dy - 1.2
                u = (sx * ca + sy * sa) / r
                v = (-sx * sa + sy * ca) / (r * squash)
                if u * u + v * v <= 1.0:
                    p = pic.at(cx + dx, cy + dy)
                    pic.put(cx + dx, cy + dy, [c * 0.78 for c in p])
        for dy in range(-reach, reach + 1):
            for dx in range(-reach, reach + 1):
                u = (dx * ca + dy * sa) / r
                v = (-dx * sa + dy * ca) / (r * squash)
                d2 = u * u + v * v
                if d2 > 1.0:
                    continue
                light = 0.75 + 0.45 * max(0.0, -(dx + dy) / (1.5 * r)) + 0.15 * math.sqrt(1.0 - d2)
                pic.put(cx + dx, cy + dy, [c * light for c in base])
    return pic


def stone():
    rng = random.Random(1888)
    n = HIGH_SIZE
    mortar = (196, 190, 176)
    pic = Picture(n, mortar)
    noise = value_noise(n, 32, rng)
    courses = 8
    height = n // courses
    for row in range(courses):
        y0 = row * height
        x = rng.randrange(n)
        end = x + n
        while x < end:
            width = min(end - x, rng.randrange(height, 2 * height + 16))
            if end - x - width < height // 2:
                width = end - x
            grey = 110 + rng.randrange(50)
            tint = (grey + rng.randrange(12), grey + rng.randrange(8), grey)
            for y in range(y0 + 3, y0 + height - 2):
                for xx in range(x + 3, x + width - 2):
                    edge = min(y - y0 - 3, y0 + height - 3 - y, xx - x - 3, x + width - 3 - xx)
                    bevel = 0.8 if edge < 2 else 1.0
                    f = bevel * (0.82 + 0.3 * noise(xx % n, y) + 0.12 * (rng.random() - 0.5))
                    pic.put(xx, y, [c * f for c in tint])
            x += width
    return pic


def wood():
    rng = random.Random(1923)
    n = HIGH_SIZE
    pic = Picture(n, (0, 0, 0))
    planks = 4
    height = n // planks
    grain = value_noise(n, 16, rng)
    for plank in range(planks):
        base = (150 + rng.randrange(20), 98 + rng.randrange(14), 52 + rng.randrange(10))
        phase = rng.random() * 2 * math.pi
        rings = 5 + rng.randrange(5)
        for y in range(plank * height, (plank + 1) * height):
            local = (y - plank * height) / height
            for x in range(n):
                # Grain lines run along u, bent by the noise so that they wander.
                wobble = 2.5 * grain(x, y)
                line = 0.5 + 0.5 * math.sin(2 * math.pi * rings * local + phase + wobble * 3.0)
                f = 0.78 + 0.28 * line ** 3 + 0.06 * (rng.random() - 0.5)
                if y - plank * height < 2 or (plank + 1) * height - y <= 2:
                    f *= 0.55   # the gap between two planks
                pic.put(x, y, [c * f for c in base])
    # Knots.
    for _ in range(6):
        cx, cy, r = rng.randrange(n), rng.randrange(n), 4 + rng.randrange(6)
        for dy in range(-r, r + 1):
            for dx in range(-2 * r, 2 * r + 1):
                d = math.sqrt((dx / 2.0) ** 2 + dy ** 2) / r
                if d <= 1.0:
                    p = pic.at(cx + dx, cy + dy)
                    pic.put(cx + dx, cy + dy, [c * (0.55 + 0.35 * d) for c in p])
    return pic


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    high, low = sys.argv[1], sys.argv[2]
    os.makedirs(high, exist_ok=True)
    os.makedirs(low, exist_ok=True)
    for name, draw in zip(NAMES, (gravel, stone, wood)):
        picture = draw()
        with open(os.path.join(high, name), "wb") as out:
            out.write(picture.png())
        with open(os.path.join(low, name), "wb") as out:
            out.write(picture.reduced(LOW_FACTOR).png())


if __name__ == "__main__":
    main()
