#!/usr/bin/python3
"""Checks veldor-cli's subtraction files and curves against numpy over the same pixels.

  analysis_reference.py dsa OUTDIR FILE...     the DSA files in OUTDIR against the frames of FILE...
  analysis_reference.py tic JSON SHAPE X Y W H FILE...   the curve in JSON (SHAPE box|ellipse|square)
FILE... are uncompressed files of one series (one multi-frame file, or single frames in any order).
Prints "ok" or the first difference; exits 1 on a difference.
"""
import json
import math
import sys

import numpy as np
import pydicom


def frames(paths):
    """Modality values (float32, as the viewer computes them) of the series, in series order."""
    datasets = [pydicom.dcmread(p) for p in paths]
    datasets.sort(key=lambda d: int(d.get("InstanceNumber", 0) or 0))
    out = []
    for d in datasets:
        a = d.pixel_array
        if int(getattr(d, "NumberOfFrames", 1) or 1) == 1:
            a = a[np.newaxis]
        slope = np.float32(float(d.get("RescaleSlope", 1)))
        intercept = np.float32(float(d.get("RescaleIntercept", 0)))
        for f in a:
            out.append(f.astype(np.float32) * slope + intercept)
    return out


def check_dsa(outdir, paths):
    import glob
    expected = frames(paths)
    written = sorted(glob.glob(outdir + "/*.dcm"))
    if len(written) != len(expected):
        return f"{len(written)} files for {len(expected)} frames"
    for i, (path, frame) in enumerate(zip(written, expected)):
        d = pydicom.dcmread(path)
        if d.BitsAllocated != 16 or d.PixelRepresentation != 1:
            return f"{path}: not signed 16-bit"
        got = d.pixel_array.astype(np.int32)
        want = np.zeros(frame.shape, np.int32) if i == 0 else \
            np.trunc(np.clip(frame - expected[0], -32768, 32767)).astype(np.int32)
        diff = np.abs(got - want).max()
        if diff > 0:
            return f"{path}: differs by up to {diff}"
        if float(d.WindowCenter) != 0 or float(d.WindowWidth) != 400:
            return f"{path}: window {d.WindowCenter}/{d.WindowWidth}"
    return None


def region_mask(shape, kind, x, y, w, h):
    rows, cols = shape
    r, c = np.mgrid[0:rows, 0:cols]
    if kind == "square":
        cx, cy = cols // 2, rows // 2
        return (c >= cx - 20) & (c <= cx + 20) & (r >= cy - 20) & (r <= cy + 20)
    if kind == "box":
        return (c >= x) & (c < x + w) & (r >= y) & (r < y + h)
    a, b, cx, cy = w / 2, h / 2, x + w / 2, y + h / 2
    return ((c - cx) / a) ** 2 + ((r - cy) / b) ** 2 <= 1.0


def check_tic(json_path, kind, x, y, w, h, paths):
    values = json.load(open(json_path))["values"]
    expected = frames(paths)
    if len(values) != len(expected):
        return f"{len(values)} values for {len(expected)} frames"
    for i, (v, frame) in enumerate(zip(values, expected)):
        mask = region_mask(frame.shape, kind, x, y, w, h)
        want = float(frame[mask].astype(np.float64).mean())
        if not math.isclose(v, want, rel_tol=1e-5, abs_tol=1e-3):
            return f"frame {i}: {v} against {want}"
    return None


def main():
    if sys.argv[1] == "dsa":
        problem = check_dsa(sys.argv[2], sys.argv[3:])
    else:
        x, y, w, h = (float(v) for v in sys.argv[4:8])
        problem = check_tic(sys.argv[2], sys.argv[3], x, y, w, h, sys.argv[8:])
    print(problem or "ok")
    return 1 if problem else 0


if __name__ == "__main__":
    sys.exit(main())
