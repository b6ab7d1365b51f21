#!/usr/bin/env python3
"""Draws the nine moon-face pictures of the moon picture component.

For each of the three sizes (64, 32 and 16 pixels square) it writes
  moon_<size>.png        the classic face: 4-bit indexed, the standard
                         16-colour palette, drawn in its grey 128, silver 192
                         and white on a black ground;
  moon_color_<size>.png  the colour face: 8-bit indexed, drawn in three pale
                         blue-greys (222,239,255), (189,206,222), (140,156,173)
                         on a black ground;
  moon_bw_<size>.png     the icon mask: 1-bit, the disc black on white.

The full moon is drawn from the near side's real layout: each sample point of
the disc is turned into a selenographic latitude and longitude
(orthographic view, north up, mean libration) and given an albedo from the
major maria (centres and diameters after the IAU gazetteer of planetary
nomenclature), a few bright young craters and some value noise for the
texture of the highlands. Each pixel averages 8 x 8 samples and is then
posterised to the three tones of its palette, so the disc never contains
black: the mask is exactly the set of non-black face pixels.

Python standard library only; the noise is seeded, so the output is the same
on every run. Run by hand after a change, then commit the pictures:

    python3 astronomy/moonfaces/generate.py [output folder]

The build never runs this script: it compiles the committed pictures in as
Qt resources (moonfaces.qrc).
"""

import math
import os
import random
import struct
import sys
import zlib

MOON_RADIUS_KM = 1737.4

# Disc of each size, in pixel-index coordinates: every pixel whose centre lies
# in the ellipse (cx, cy, ax, ay) belongs to the disc, provided that the
# component's shadow, a circle (shadow_cx, shadow_cy, shadow_r) painted row by
# row, reaches it; so a new moon is black at every size. The 64-pixel disc
# covers x 5..58, y 2..54; the 32-pixel one x 2..29, y 1..27; the 16-pixel
# one x 1..14, y 1..14 (its bottom row shrinks to the one pixel that the
# shadow reaches).
DISCS = {
    "large": dict(side=64, cx=31.5, cy=28.0, ax=27.3, ay=26.8, shadow_cx=31, shadow_cy=28, shadow_r=28),
    "small": dict(side=32, cx=15.5, cy=14.0, ax=13.8, ay=13.3, shadow_cx=15, shadow_cy=14, shadow_r=14),
    "tiny": dict(side=16, cx=7.5, cy=7.5, ax=6.8, ay=6.8, shadow_cx=7, shadow_cy=7, shadow_r=7),
}

# Maria as round patches: latitude, longitude (east positive), radius in km.
# The irregular ones (Oceanus Procellarum, Mare Frigoris, Tranquillitatis'
# south-western bay) are made of several patches.
MARIA = [
    (32.8, -15.6, 560),  # Mare Imbrium
    (28.0, 17.5, 350),  # Mare Serenitatis
    (8.5, 31.4, 400),  # Mare Tranquillitatis
    (2.0, 22.0, 190),  # its south-western bay (Statio Tranquillitatis)
    (17.0, 59.1, 275),  # Mare Crisium
    (-7.8, 51.3, 380),  # Mare Fecunditatis
    (-15.2, 35.5, 170),  # Mare Nectaris
    (-21.3, -16.6, 340),  # Mare Nubium
    (-10.0, -23.1, 190),  # Mare Cognitum
    (-24.4, -38.6, 190),  # Mare Humorum
    (7.5, -30.9, 250),  # Mare Insularum
    (13.3, 3.6, 120),  # Mare Vaporum
    (2.0, 1.0, 110),  # Sinus Medii
    (44.1, -31.5, 130),  # Sinus Iridum
    (20.0, -57.0, 480),  # Oceanus Procellarum
    (2.0, -53.0, 430),
    (36.0, -50.0, 330),
    (-12.0, -44.0, 260),
    (50.0, -38.0, 230),
    (56.0, -30.0, 170),  # Mare Frigoris
    (57.0, -5.0, 170),
    (56.0, 20.0, 150),
    (13.3, 86.5, 170),  # Mare Marginis
    (-1.3, 87.1, 170),  # Mare Smythii
    (-20.0, 62.0, 120),  # Mare Spumans / Undarum region
]

# Bright rayed craters: latitude, longitude, radius of the bright spot, length
# of the rays (km), number of rays.
BRIGHT = [
    (-43.3, -11.2, 90, 1500, 9),  # Tycho
    (9.6, -20.1, 90, 650, 8),  # Copernicus
    (8.1, -38.0, 70, 400, 6),  # Kepler
    (23.7, -47.4, 60, 250, 4),  # Aristarchus
]
RAY_HALF_WIDTH_KM = 35

HIGHLAND_ALBEDO = 0.90
MARE_ALBEDO = 0.58

# Posterising thresholds: tone 2 (brightest) from 0.86, tone 1 from 0.72.
THRESHOLDS = (0.72, 0.86)

VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]  # fmt: skip
CLASSIC_TONES = (8, 7, 15)  # palette indexes of grey, silver, white
COLOR_PALETTE = [(0, 0, 0), (140, 156, 173), (189, 206, 222), (222, 239, 255)]
COLOR_TONES = (1, 2, 3)


class ValueNoise:
    """Smooth 3-D value noise in [0, 1] on a seeded lattice."""

    def __init__(self, seed, period=64):
        rng = random.Random(seed)
        self.period = period
        self.values = [rng.random() for _ in range(period**3)]

    def _at(self, i, j, k):
        p = self.period
        return self.values[((i % p) * p + (j % p)) * p + (k % p)]

    def __call__(self, x, y, z):
        i, j, k = math.floor(x), math.floor(y), math.floor(z)
        fx, fy, fz = x - i, y - j, z - k
        sx, sy, sz = (f * f * (3 - 2 * f) for f in (fx, fy, fz))
        result = 0.0
        for di, wx in ((0, 1 - sx), (1, sx)):
            for dj, wy in ((0, 1 - sy), (1, sy)):
                for dk, wz in ((0, 1 - sz), (1, sz)):
                    result += wx * wy * wz * self._at(i + di, j + dj, k + dk)
        return result


def unit_vector(lat_deg, lon_deg):
    lat, lon = math.radians(lat_deg), math.radians(lon_deg)
    return (math.cos(lat) * math.sin(lon), math.sin(lat), math.cos(lat) * math.cos(lon))


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalise(a):
    n = math.sqrt(dot(a, a))
    return tuple(x / n for x in a)


def smoothstep(edge0, edge1, x):
    t = min(1.0, max(0.0, (x - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


class MoonAlbedo:
    """Albedo, roughly 0.5 (dark mare) to 1.0 (bright crater), of a point of
    the near side given as a unit vector (x east, y north, z to the viewer)."""

    def __init__(self):
        self.edge_noise = ValueNoise(1969)
        self.texture_noise = ValueNoise(720)
        self.maria = [(unit_vector(la, lo), r / MOON_RADIUS_KM) for la, lo, r in MARIA]
        rng = random.Random(1609)
        self.bright = []
        for la, lo, r, length, rays in BRIGHT:
            c = unit_vector(la, lo)
            # Local east and north at the crater, for the bearing of a point.
            east = normalise((c[2], 0.0, -c[0]))
            north = cross(c, east)
            bearings = [rng.uniform(0, 2 * math.pi) for _ in range(rays)]
            self.bright.append((c, east, north, r / MOON_RADIUS_KM, length / MOON_RADIUS_KM, bearings))

    def __call__(self, p):
        x, y, z = p
        # Ragged shore lines: the patch radii breathe with low-frequency noise.
        wobble = (
            0.7
            + 0.4 * self.edge_noise(4 * x + 9, 4 * y + 9, 4 * z + 9)
            + 0.2 * self.edge_noise(11 * x + 3, 11 * y + 3, 11 * z + 3)
        )
        mare = 0.0
        for centre, radius in self.maria:
            distance = math.acos(max(-1.0, min(1.0, dot(p, centre))))
            mare = max(mare, 1.0 - smoothstep(0.7 * radius * wobble, 1.1 * radius * wobble, distance))
        texture = (
            self.texture_noise(9 * x + 30, 9 * y + 30, 9 * z + 30)
            + 0.6 * self.texture_noise(23 * x + 7, 23 * y + 7, 23 * z + 7)
        ) / 1.6 - 0.5
        highland = HIGHLAND_ALBEDO + 0.45 * texture
        albedo = highland * (1 - mare) + (MARE_ALBEDO + 0.10 * texture) * mare
        for centre, east, north, radius, length, bearings in self.bright:
            distance = math.acos(max(-1.0, min(1.0, dot(p, centre))))
            if distance > length:
                continue
            # The darker collar of impact melt around the bright floor.
            if distance < 2.2 * radius:
                albedo = min(albedo, 0.78)
            albedo = max(albedo, 1.05 * (1.0 - smoothstep(0.4 * radius, radius, distance)))
            if distance < 2.2 * radius:
                continue
            # The rays start outside the collar; a point lies on at most one.
            bearing = math.atan2(dot(p, north), dot(p, east))
            for b in bearings:
                off = abs((bearing - b + math.pi) % (2 * math.pi) - math.pi) * math.sin(distance)
                if off < RAY_HALF_WIDTH_KM / MOON_RADIUS_KM:
                    albedo += 0.22 * (1.0 - distance / length)
                    break
        return albedo


def in_disc(disc, px, py):
    u = (px - disc["cx"]) / disc["ax"]
    v = (py - disc["cy"]) / disc["ay"]
    i, r = abs(py - disc["shadow_cy"]), disc["shadow_r"]
    # The shadow's half-width of a row; round() is halves-to-even, as there.
    shadow_reach = i <= r and abs(px - disc["shadow_cx"]) <= round(math.sqrt(r * r - i * i))
    return u * u + v * v <= 1.0 and shadow_reach


def tone_map(disc, albedo, samples=8):
    """Per pixel: None for the ground, else the tone 0..2."""
    side = disc["side"]
    tones = []
    for row in range(side):
        line = []
        for col in range(side):
            if not in_disc(disc, col, row):
                line.append(None)
                continue
            total = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    u = (col - 0.5 + (sx + 0.5) / samples - disc["cx"]) / disc["ax"]
                    v = (row - 0.5 + (sy + 0.5) / samples - disc["cy"]) / disc["ay"]
                    r2 = u * u + v * v
                    if r2 > 0.998:  # samples of a limb pixel beyond the limb
                        scale = math.sqrt(0.998 / r2)
                        u, v, r2 = u * scale, v * scale, 0.998
                    total += albedo((u, -v, math.sqrt(1.0 - r2)))
            mean = total / (samples * samples)
            line.append(sum(1 for t in THRESHOLDS if mean >= t))
        tones.append(line)
    return tones


def png_chunk(kind, data):
    chunk = kind + data
    return struct.pack(">I", len(data)) + chunk + struct.pack(">I", zlib.crc32(chunk) & 0xFFFFFFFF)


def write_png(path, side, rows, bit_depth, colour_type, palette=None):
    """rows: lists of sample values (palette indexes or grey levels)."""
    raw = bytearray()
    per_byte = 8 // bit_depth
    for row in rows:
        raw.append(0)  # filter: none
        for start in range(0, side, per_byte):
            byte = 0
            for value in row[start : start + per_byte]:
                byte = (byte << bit_depth) | value
            byte <<= bit_depth * (per_byte - len(row[start : start + per_byte]))
            raw.append(byte)
    data = b"\x89PNG\r\n\x1a\n"
    data += png_chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, bit_depth, colour_type, 0, 0, 0))
    if palette is not None:
        data += png_chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    data += png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    data += png_chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    albedo = MoonAlbedo()
    colour_palette = COLOR_PALETTE + [(0, 0, 0)] * (256 - len(COLOR_PALETTE))
    for name, disc in DISCS.items():
        side = disc["side"]
        tones = tone_map(disc, albedo)
        classic = [[0 if t is None else CLASSIC_TONES[t] for t in line] for line in tones]
        colour = [[0 if t is None else COLOR_TONES[t] for t in line] for line in tones]
        mask = [[1 if t is None else 0 for t in line] for line in tones]
        write_png(os.path.join(out_dir, f"moon_{name}.png"), side, classic, 4, 3, VGA16)
        write_png(os.path.join(out_dir, f"moon_color_{name}.png"), side, colour, 8, 3, colour_palette)
        write_png(os.path.join(out_dir, f"moon_bw_{name}.png"), side, mask, 1, 0)


if __name__ == "__main__":
    main()
