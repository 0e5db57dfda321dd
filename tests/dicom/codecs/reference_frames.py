#!/usr/bin/python3
"""Reference pixels for the decoding tests. For each DICOM file named, decodes it with pydicom's own
decoders when the data are native or RLE, else with `gdcmconv --raw` read back by pydicom, then writes every frame in the viewer's record
layout (greyscale: native 8- or 16-bit little-endian samples; colour: 8-bit RGBA) to OUT/<n>.raw
and prints one JSON line per file: {"file", "ok", "frames", "rows", "columns", "color", "raw",
"bitsStored", "transferSyntax"}. "ok" is false when the reference cannot decode the file or it holds
no pixels. (gdcmconv 3.0 mixes up the byte planes of 16- and 32-bit RGB RLE, hence pydicom there.)

usage: reference_frames.py OUT FILE..."""
import json
import multiprocessing
import os
import subprocess
import sys
import warnings

import numpy as np
import pydicom
from pydicom.pixel_data_handlers.util import apply_color_lut, convert_color_space

warnings.filterwarnings("ignore")


def to_rgb8(arr, ds):
    """Colour frames (frames, rows, columns, 3) as 8-bit RGB, reduced from wider samples."""
    photometric = str(ds.PhotometricInterpretation)
    if ds.BitsAllocated > 8:
        shift = max(int(ds.BitsStored) - 8, 0)
        arr = (arr.astype(np.uint64) >> shift).clip(0, 255)
    arr = arr.astype(np.uint8)
    if photometric in ("YBR_FULL", "YBR_FULL_422"):
        arr = np.stack([convert_color_space(f, "YBR_FULL", "RGB") for f in arr])
    return arr


def record_frames(ds):
    arr = ds.pixel_array
    frames = int(getattr(ds, "NumberOfFrames", 1) or 1)
    if frames == 1:
        arr = arr[np.newaxis, ...]
    photometric = str(ds.PhotometricInterpretation)
    if photometric == "PALETTE COLOR":
        rgb = np.stack([apply_color_lut(f, ds) for f in arr])
        if rgb.dtype != np.uint8:
            rgb = (rgb >> 8) if rgb.max() > 255 else rgb
        return rgb.astype(np.uint8), True
    if int(ds.SamplesPerPixel) == 3:
        return to_rgb8(arr, ds), True
    if ds.BitsAllocated in (1, 8):
        return arr.astype(np.int8 if ds.PixelRepresentation else np.uint8), False
    return arr.astype("<i2" if ds.PixelRepresentation else "<u2"), False


PYDICOM_SYNTAXES = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.1.99",
                    "1.2.840.10008.1.2.2", "1.2.840.10008.1.2.5"}


def reference(path, out, index):
    result = {"file": path, "ok": False}
    original = pydicom.dcmread(path, force=True)
    syntax = str(getattr(original.file_meta, "TransferSyntaxUID", ""))
    result["transferSyntax"] = syntax
    decoded = os.path.join(out, f"{index}.dcm")
    if syntax in PYDICOM_SYNTAXES:
        ds = original
    else:
        run = subprocess.run(["gdcmconv", "--raw", path, decoded], capture_output=True)
        if run.returncode != 0 or not os.path.exists(decoded):
            return result
        ds = pydicom.dcmread(decoded)
        os.remove(decoded)
    if "PixelData" not in ds or ds.BitsAllocated not in (1, 8, 16, 32):
        return result
    frames, color = record_frames(ds)
    if color:
        alpha = np.full(frames.shape[:-1] + (1,), 255, np.uint8)
        frames = np.concatenate([frames, alpha], axis=-1)
    raw = os.path.join(out, f"{index}.raw")
    frames.tofile(raw)
    result.update(ok=True, frames=int(frames.shape[0]), rows=int(frames.shape[1]),
                  columns=int(frames.shape[2]), color=color, raw=raw,
                  bitsAllocated=int(ds.BitsAllocated), bitsStored=int(ds.BitsStored))
    return result


def safe_reference(job):
    out, index, path = job
    try:
        return json.dumps(reference(path, out, index))
    except Exception as e:  # a file the reference cannot read has no reference
        return json.dumps({"file": path, "ok": False, "error": str(e)})


def main():
    out = sys.argv[1]
    jobs = [(out, index, path) for index, path in enumerate(sys.argv[2:])]
    with multiprocessing.Pool(2) as pool:
        for line in pool.map(safe_reference, jobs):
            print(line, flush=True)


if __name__ == "__main__":
    main()
