#!/usr/bin/python3
"""Simulated phone photos of the program's own labels, decoded by zbar and ZXing.

    bench/scan/scan_check.py BUILD_DIR [--photos N] [--lengths 300,600,...]
                             [--layouts Mm50x30,...] [--distances 0.7,1.06,1.6]
                             [--seed S] [--keep DIR] [--no-build]

Needs scripts/deps.sh bench (Debian python3 with numpy, scipy and PIL).
BUILD_DIR is a build configured with -DTOVIRA_BUILD_BENCHMARKS=ON; the script
builds scan_label there. For every layout and URI length it composes the
label with the program's code (thresholded at 128, as printed), then takes
N simulated photos per camera distance and prints the share that zbar
(zbarimg) and ZXing (ZXingReader) decode to the exact URI.

A photo: thermal dot gain of 5-15 % of a dot on every edge, paper and ink
tones, a gray background around the label, 2-5 degrees of rotation, up to
2 % perspective on each corner, a light gradient, area sampling at the given
camera pixels per printed dot, Gaussian blur (sigma 0.8-1.5 camera pixels)
and sensor noise. Photos are drawn from a fixed seed, so runs repeat.
The default run (10 photos per case) takes a few minutes on one core.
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


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("build")
    p.add_argument("--photos", type=int, default=10)
    p.add_argument("--lengths", default="300,600,900,1200,1600")
    p.add_argument("--layouts", default=",".join(LAYOUTS))
    p.add_argument("--distances", default="0.7,1.06,1.6", help="camera pixels per printed dot")
    p.add_argument("--seed", type=int, default=14)
    p.add_argument("--keep", help="keep the labels and photos in this folder")
    p.add_argument("--no-build", action="store_true", help="use BUILD_DIR/bench/scan/scan_label as it is")
    a = p.parse_args()

    if not a.no_build:
        subprocess.run(["cmake", "--build", a.build, "-j2", "--target", "scan_label"], check=True,
                       stdout=subprocess.DEVNULL)
    render = os.path.join(a.build, "bench", "scan", "scan_label")
    lengths = [int(x) for x in a.lengths.split(",")]
    layouts = a.layouts.split(",")
    distances = [float(x) for x in a.distances.split(",")]
    work = a.keep or tempfile.mkdtemp(prefix="scan_check.")
    os.makedirs(work, exist_ok=True)

    head = f"{'layout':<14} {'bytes':>5} {'mod':>4} {'dots':>5} {'panel':<6}"
    head += "".join(f" | {d:>4}px zbar zxing" for d in distances)
    print(head)
    print("-" * len(head))
    worst_ok = {}
    for layout in layouts:
        for length in lengths:
            uri = subprocess.run([render, "--print", str(length)], capture_output=True, text=True,
                                 check=True).stdout
            label_png = os.path.join(work, f"{layout}-{length}.png")
            r = subprocess.run([render, layout, str(length), label_png], capture_output=True, text=True)
            if r.returncode == 2:
                continue
            r.check_returncode()
            modules, dots, verdict = r.stdout.split()
            black = np.asarray(Image.open(label_png).convert("L")) < 128
            row = f"{layout:<14} {length:>5} {modules:>4} {dots:>5} {verdict:<6}"
            for distance in distances:
                files = []
                for i in range(a.photos):
                    rng = np.random.default_rng([a.seed, LAYOUTS.index(layout) if layout in LAYOUTS else 99,
                                                 length, int(distance * 100), i])
                    path = os.path.join(work, f"{layout}-{length}-{distance}-{i}.png")
                    Image.fromarray(photo(black, distance, rng)).save(path, compress_level=1)
                    files.append(path)
                zbar = zbar_results(files)
                zbar_ok = sum(uri in zbar.get(f, []) for f in files)
                zxing_ok = sum(zxing_decodes(f, uri) for f in files)
                if not a.keep:
                    for f in files:
                        os.remove(f)
                zbar_pct, zxing_pct = 100 * zbar_ok // a.photos, 100 * zxing_ok // a.photos
                row += f" | {'':>6} {zbar_pct:>3}% {zxing_pct:>4}%"
                if verdict == "ok":
                    key = distance
                    worst_ok[key] = min(worst_ok.get(key, (101, "")), (min(zbar_pct, zxing_pct), f"{layout} {length}"))
            if not a.keep:
                os.remove(label_png)
            print(row, flush=True)
    print(f"{a.photos} photos per case, seed {a.seed}; 'dots' = printed dots per module, "
          "'panel' = what the print panel does (ok / warn / refuse; - not printed)")
    for distance in distances:
        if distance in worst_ok:
            pct, case = worst_ok[distance]
            print(f"worst case printed without a warning at {distance} px per dot: {pct}% ({case})")
    if not a.keep:
        os.rmdir(work)


if __name__ == "__main__":
    sys.exit(main())
