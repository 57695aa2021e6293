#!/usr/bin/python3
"""Simulated phone photos of the program's own labels and sticker, decoded by zbar and ZXing.

    bench/scan/scan_check.py BUILD_DIR [--table before-after|thresholds]
                             [--photos N] [--lengths 159,446,...] [--layouts Mm50x30,...]
                             [--distances 0.8,1.06,1.6] [--keep DIR] [--no-build]

Needs scripts/deps.sh bench (Debian python3 with numpy, scipy and PIL) and
the test group's zbar-tools and zxing-cpp-tools. BUILD_DIR is a build
configured with -DTOVIRA_BUILD_BENCHMARKS=ON; the script builds scan_label
there. Each layout is composed with the program's code (thresholded at 128,
as printed), photographed N times per camera distance, and the share of
photos that zbar (zbarimg) and ZXing (ZXingReader) decode to the exact URI
is printed.

--table before-after (the default) draws every case as the program did
before whole dots were allowed to shrink the symbol and as it does now, on
the same photos, and prints both with the print panel's verdict (ok / warn /
refuse; "-" where there was none). Identical drawings share their photos.

--table thresholds is the data behind the program's thresholds: cases where
whole dots shrink the symbol by 0-25 %, drawn both in whole dots and scaled
(modules of mixed widths), summed up per band of shrink; then scaled codes
of 2.3-2.9 dots per module, where reading stops.

A photo frames the code's square and 40 dots around it (what a phone aims
at), with thermal dot gain of 5-15 % of a dot on every edge, paper and ink
tones, a gray background beyond the paper, 2-5 degrees of rotation, up to
2 % perspective on each corner, a light gradient, area sampling at the given
camera pixels per printed dot, Gaussian blur (sigma 0.8-1.5 camera pixels)
and sensor noise. Each table draws its photos from its own seed set, used
for nothing else, so the table that set a threshold is not the one that
checks it, and runs repeat.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import numpy as np
from PIL import Image
from scipy.ndimage import gaussian_filter

LAYOUTS = ["Mm50x30", "Mm40x30", "Mm50x70", "Mm40x40", "Mm25x25QrOnly", "sticker"]
SEEDS = {"before-after": 22001, "thresholds": 22002}
CROP = 40  # dots of paper kept around the code's square

# Whole dots shrink the symbol by SHRINK against the scaled image: a few cases
# per band of 5 %, across layouts and 3 to 5 dots per module.
SHRINK_CASES = [
    ("Mm50x30", 200), ("Mm40x40", 480), ("sticker", 700), ("Mm40x30", 420),   # 1-3 %
    ("Mm50x30", 300), ("Mm40x40", 220), ("Mm40x30", 380), ("sticker", 660),   # 6-8 %
    ("sticker", 580), ("Mm40x30", 340), ("Mm50x70", 540), ("Mm50x30", 260),   # 10-12 %
    ("Mm50x70", 800), ("Mm50x30", 480), ("Mm40x40", 660), ("sticker", 1220),  # 14-17 %
    ("Mm50x30", 420), ("Mm40x30", 260), ("Mm50x70", 1680), ("sticker", 800),  # 19-22 %
]
# Scaled codes of 2.3 to 2.9 dots per module.
REFUSE_CASES = [("Mm25x25QrOnly", 540), ("Mm50x30", 880), ("Mm40x30", 580), ("Mm50x30", 1320),
                ("Mm40x30", 700), ("Mm50x30", 1520), ("Mm40x30", 800), ("Mm50x30", 1680)]


def homography(src, dst):
    """3x3 matrix mapping the four src points onto the four dst points."""
    rows, rhs = [], []
    for (x, y), (u, v) in zip(src, dst):
        rows.append([x, y, 1, 0, 0, 0, -u * x, -u * y])
        rows.append([0, 0, 0, x, y, 1, -v * x, -v * y])
        rhs += [u, v]
    h = np.linalg.solve(np.array(rows, float), np.array(rhs, float))
    return np.append(h, 1.0).reshape(3, 3)


def photo(black, px_per_dot, rng):
    """One simulated photo (uint8 gray) of a label given as a bool array, True = black dot."""
    h, w = black.shape
    gain = rng.uniform(0.05, 0.15)
    paper = rng.uniform(190, 245)
    ink = rng.uniform(15, 70)
    background = rng.uniform(90, 170)
    angle = np.radians(rng.uniform(2, 5) * rng.choice([-1, 1]))
    blur = rng.uniform(0.8, 1.5)
    noise = rng.uniform(2, 6)

    # Label corners on the camera: scaled, turned about the centre, each
    # corner pushed by up to 2 % of the label's size.
    corners = np.array([[0, 0], [w, 0], [w, h], [0, h]], float)
    c, s = np.cos(angle), np.sin(angle)
    turned = (corners - [w / 2, h / 2]) * px_per_dot @ np.array([[c, s], [-s, c]])
    turned += rng.uniform(-0.02, 0.02, size=(4, 2)) * [w * px_per_dot, h * px_per_dot]
    margin = max(20.0, 0.12 * max(w, h) * px_per_dot)
    turned -= turned.min(axis=0) - margin
    cam_w, cam_h = (np.ceil(turned.max(axis=0) + margin)).astype(int)
    to_label = np.linalg.inv(homography(corners, turned))

    # 2 x 2 samples per camera pixel. A point is ink when the square of
    # half-side `gain` around it touches a black dot (dots grow by `gain`).
    padded = np.zeros((h + 2, w + 2), bool)
    padded[1:-1, 1:-1] = black
    total = np.zeros((cam_h, cam_w), np.float32)
    ys, xs = np.mgrid[0:cam_h, 0:cam_w].astype(np.float32)
    for oy in (0.25, 0.75):
        for ox in (0.25, 0.75):
            X, Y = xs + ox, ys + oy
            d = to_label[2, 0] * X + to_label[2, 1] * Y + to_label[2, 2]
            u = (to_label[0, 0] * X + to_label[0, 1] * Y + to_label[0, 2]) / d
            v = (to_label[1, 0] * X + to_label[1, 1] * Y + to_label[1, 2]) / d
            inside = (u >= 0) & (u < w) & (v >= 0) & (v < h)
            i0 = np.clip(np.floor(u - gain), -1, w).astype(np.int32) + 1
            i1 = np.clip(np.floor(u + gain), -1, w).astype(np.int32) + 1
            j0 = np.clip(np.floor(v - gain), -1, h).astype(np.int32) + 1
            j1 = np.clip(np.floor(v + gain), -1, h).astype(np.int32) + 1
            is_ink = padded[j0, i0] | padded[j0, i1] | padded[j1, i0] | padded[j1, i1]
            total += np.where(inside, np.where(is_ink, ink, paper), background)
    image = total / 4
    # Uneven light: up to 10 % darker towards one side.
    slope = rng.uniform(-0.1, 0.1, size=2)
    image *= 1 - np.abs(slope[0]) / 2 + slope[0] * (xs / cam_w - 0.5) + slope[1] * (ys / cam_h - 0.5)
    image = gaussian_filter(image, blur)
    image += rng.normal(0, noise, image.shape)
    return np.clip(np.rint(image), 0, 255).astype(np.uint8)


def zbar_results(files):
    out = subprocess.run(["zbarimg", "--quiet", "--xml", "-Sdisable", "-Sqrcode.enable", *files],
                         capture_output=True, text=True, errors="replace").stdout
    found = {}
    root = ET.fromstring(re.sub(r"\sxmlns=['\"][^'\"]+['\"]", "", out, count=1))
    for source in root.iter("source"):
        found[source.get("href")] = [d.text or "" for d in source.iter("data")]
    return found


def zxing_decodes(path, want):
    got = subprocess.run(["ZXingReader", "-format", "QRCode", "-bytes", path], capture_output=True).stdout
    return got == want.encode()



class Bench:
    def __init__(self, a):
        self.a = a
        self.render = os.path.join(a.build, "bench", "scan", "scan_label")
        self.work = a.keep or tempfile.mkdtemp(prefix="scan_check.")
        os.makedirs(self.work, exist_ok=True)
        self.seed = SEEDS[a.table]
        self.cache = {}  # (label bytes, distance) -> (zbar %, zxing %)

    def uri(self, length):
        return subprocess.run([self.render, "--print", str(length)], capture_output=True, text=True,
                              check=True).stdout

    def draw(self, how, layout, length):
        """The label as printed, or None when the URI is too long for a QR code."""
        path = os.path.join(self.work, f"{layout}-{length}-{how}.png")
        r = subprocess.run([self.render, "--draw", how, layout, str(length), path], capture_output=True, text=True)
        if r.returncode == 2:
            return None
        r.check_returncode()
        f = r.stdout.split()
        info = {"modules": int(f[0]), "scaled": float(f[1]), "whole": int(f[2]), "shrink": float(f[3]),
                "dots": float(f[4]), "verdict": f[5]}
        x, y, w, h = (int(v) for v in f[6:10])
        black = np.asarray(Image.open(path).convert("L")) < 128
        if not self.a.keep:
            os.remove(path)
        y0, x0 = max(0, y - CROP), max(0, x - CROP)
        info["black"] = black[y0:y + h + CROP, x0:x + w + CROP]
        return info

    def rates(self, layout, length, black, uri, distance):
        """(zbar %, zxing %) over the photos of one drawing at one distance."""
        key = (black.shape, black.tobytes(), distance)
        if key in self.cache:
            return self.cache[key]
        files = []
        for i in range(self.a.photos):
            rng = np.random.default_rng([self.seed, LAYOUTS.index(layout), length, int(distance * 100), i])
            path = os.path.join(self.work, f"{layout}-{length}-{distance}-{i}.png")
            Image.fromarray(photo(black, distance, rng)).save(path, compress_level=1)
            files.append(path)
        zbar = zbar_results(files)
        zbar_ok = sum(uri in zbar.get(f, []) for f in files)
        zxing_ok = sum(zxing_decodes(f, uri) for f in files)
        if not self.a.keep:
            for f in files:
                os.remove(f)
        result = (100 * zbar_ok // self.a.photos, 100 * zxing_ok // self.a.photos)
        self.cache[key] = result
        return result

    def done(self):
        if not self.a.keep:
            os.rmdir(self.work)


def before_after(b, a):
    layouts, lengths, distances = a.layouts.split(","), [int(x) for x in a.lengths.split(",")], a.distances
    head = f"{'layout':<14} {'bytes':>5} {'mod':>4} {'dots before':>12} {'dots after':>11}"
    head += "".join(f" | {d:>4} zbar before>after  zxing before>after" for d in distances)
    print(head)
    print("-" * len(head))
    worse = []
    for layout in layouts:
        for length in lengths:
            before, after = b.draw("before", layout, length), b.draw("program", layout, length)
            if before is None:
                continue
            uri = b.uri(length)
            row = (f"{layout:<14} {length:>5} {after['modules']:>4} {before['dots']:>6.2f} {before['verdict']:<5}"
                   f" {after['dots']:>5.2f} {after['verdict']:<5}")
            for d in distances:
                zb, xb = b.rates(layout, length, before["black"], uri, d)
                za, xa = b.rates(layout, length, after["black"], uri, d)
                row += f" | {'':>4} {zb:>8}% > {za:>3}%  {xb:>9}% > {xa:>3}%"
                if before["verdict"] in ("ok", "-") and (za < zb or xa < xb):
                    worse.append(f"{layout} {length} at {d} px/dot: zbar {zb}->{za} %, ZXing {xb}->{xa} %")
            print(row, flush=True)
    print(f"{a.photos} photos per case, seed set {b.seed}; dots = printed dots per module; verdict = what the "
          "print panel (for the sticker, the export panel) says: ok / warn / refuse, '-' none")
    print("cases with no warning before (the sticker had no verdict at all) that read worse after:",
          "none" if not worse else "")
    for w in worse:
        print("  " + w)


def thresholds(b, a):
    distances = a.distances
    head = f"{'layout':<14} {'bytes':>5} {'mod':>4} {'scaled':>6} {'whole':>5} {'shrink':>6}"
    head += "".join(f" | {d:>4} zbar whole/scaled zxing whole/scaled" for d in distances)
    print(head)
    print("-" * len(head))
    bands = {}
    for layout, length in SHRINK_CASES:
        whole, scaled = b.draw("whole", layout, length), b.draw("scaled", layout, length)
        uri = b.uri(length)
        row = (f"{layout:<14} {length:>5} {whole['modules']:>4} {whole['scaled']:>6.2f} {whole['whole']:>5}"
               f" {100 * whole['shrink']:>5.1f}%")
        band = bands.setdefault(int(whole["shrink"] * 100) // 5, {d: [0, 0, 0] for d in distances})
        for d in distances:
            zw, xw = b.rates(layout, length, whole["black"], uri, d)
            zs, xs = b.rates(layout, length, scaled["black"], uri, d)
            row += f" | {'':>4} {zw:>6}% / {zs:>3}% {xw:>7}% / {xs:>3}%"
            band[d][0] += 1
            band[d][1] += min(zw, xw)
            band[d][2] += min(zs, xs)
        print(row, flush=True)
    print()
    print("shrink     cases" + "".join(f" | {d:>4} px/dot: whole  scaled" for d in distances))
    for key in sorted(bands):
        line = f"{5 * key:>2}-{5 * key + 5:<2} %  {bands[key][distances[0]][0]:>5}"
        for d in distances:
            n, w, s_ = bands[key][d]
            line += f" | {'':>12}{w / n:>5.0f}% {s_ / n:>6.0f}%"
        print(line)
    print("(mean over the band's cases of the share of photos BOTH readers decode)")
    print()
    print(f"{'layout':<14} {'bytes':>5} {'mod':>4} {'dots':>5}" + "".join(f" | {d:>4} zbar zxing" for d in distances))
    for layout, length in REFUSE_CASES:
        scaled = b.draw("scaled", layout, length)
        uri = b.uri(length)
        row = f"{layout:<14} {length:>5} {scaled['modules']:>4} {scaled['dots']:>5.2f}"
        for d in distances:
            z, x = b.rates(layout, length, scaled["black"], uri, d)
            row += f" | {'':>4} {z:>3}% {x:>4}%"
        print(row, flush=True)
    print(f"{a.photos} photos per case, seed set {b.seed}")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("build")
    p.add_argument("--table", choices=sorted(SEEDS), default="before-after")
    p.add_argument("--photos", type=int, default=20)
    p.add_argument("--lengths", default="159,446,717,1184")
    p.add_argument("--layouts", default=",".join(LAYOUTS))
    p.add_argument("--distances", default="0.8,1.06,1.6", help="camera pixels per printed dot")
    p.add_argument("--keep", help="keep the labels and photos in this folder")
    p.add_argument("--no-build", action="store_true", help="use BUILD_DIR/bench/scan/scan_label as it is")
    a = p.parse_args()
    a.distances = [float(x) for x in a.distances.split(",")]
    if not a.no_build:
        subprocess.run(["cmake", "--build", a.build, "-j2", "--target", "scan_label"], check=True,
                       stdout=subprocess.DEVNULL)
    b = Bench(a)
    (before_after if a.table == "before-after" else thresholds)(b, a)
    b.done()


if __name__ == "__main__":
    sys.exit(main())
