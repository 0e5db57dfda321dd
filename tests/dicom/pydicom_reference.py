#!/usr/bin/python3
"""For each DICOM file named, prints one JSON line with what the viewer's reader should make of it,
computed with pydicom (and Pillow for JPEG): the attributes the record takes from the top level of
the dataset in file order (elements inside sequence items never count, except the rescale and window
of an enhanced object's functional groups where the top level has none), the window,
and the SHA-256 of the first frame in the record's layout. "compare" is false for files outside
what the reader is meant to read (other encodings, colour models, undecodable JPEG)."""
import hashlib
import io
import json
import math
import sys
import warnings

import numpy as np
import pydicom
from pydicom.encaps import decode_data_sequence
from PIL import Image

PLAIN_SYNTAXES = {"", "1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.1.99"}
JPEG_PREFIX = "1.2.840.10008.1.2.4.5"
PIXEL_DATA = 0x7FE00010

FIELDS = {
    0x00280002: "samplesPerPixel", 0x00280004: "photometric", 0x00280006: "planar",
    0x00280010: "rows", 0x00280011: "columns", 0x00280100: "bitsAllocated",
    0x00280101: "bitsStored", 0x00280103: "pixelRepresentation",
    0x00281050: "windowCenter", 0x00281051: "windowWidth",
    0x00281052: "rescaleIntercept", 0x00281053: "rescaleSlope",
    0x00200013: "instanceNumber", 0x00201041: "sliceLocation",
}


def first(value):
    if isinstance(value, (list, pydicom.multival.MultiValue)):
        return value[0] if len(value) else None
    return value


class Walk:
    def __init__(self):
        self.values = {"samplesPerPixel": 1, "photometric": "", "planar": 0, "rows": 0, "columns": 0,
                       "bitsAllocated": 16, "bitsStored": 16, "pixelRepresentation": 0,
                       "windowCenter": 0.0, "windowWidth": 0.0, "rescaleIntercept": 0.0,
                       "rescaleSlope": 1.0, "instanceNumber": 0, "sliceLocation": 0.0}
        self.pixels = None
        self.encapsulated = False
        self.given = set()

    # Returns True when the walk stops (image complete).
    def run(self, ds):
        for elem in ds:
            if elem.VR == "SQ":
                continue
            if elem.tag == PIXEL_DATA:
                if elem.is_undefined_length:
                    self.encapsulated = True
                    self.pixels = elem.value
                    return True
                self.pixels = elem.value
                if self.values["rows"] and self.values["columns"] and self.pixels:
                    return True
                continue
            name = FIELDS.get(int(elem.tag))
            if name is not None and elem.value not in (None, ""):
                self.values[name] = first(elem.value)
                self.given.add(name)
        return False

    # Rescale and window the top level lacks, from the first Per-Frame item, else the Shared one.
    def fill_from_groups(self, ds):
        groups = []
        for keyword in ("PerFrameFunctionalGroupsSequence", "SharedFunctionalGroupsSequence"):
            seq = ds.get(keyword)
            if seq:
                groups.append(seq[0])
        for item in groups:
            for macro, names in (("PixelValueTransformationSequence",
                                  {0x00281052: "rescaleIntercept", 0x00281053: "rescaleSlope"}),
                                 ("FrameVOILUTSequence",
                                  {0x00281050: "windowCenter", 0x00281051: "windowWidth"})):
                seq = item.get(macro)
                if not seq:
                    continue
                for tag, name in names.items():
                    elem = seq[0].get(tag)
                    if name in self.given or elem is None or elem.value in (None, ""):
                        continue
                    value = float(first(elem.value))
                    if math.isfinite(value):
                        self.values[name] = value
                        self.given.add(name)


def expected(path):
    out = {"path": path, "compare": False}
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = reference(path, out)
    # The reader trusts the declared syntax; pydicom also reads datasets that contradict it.
    if any("but found" in str(w.message) for w in caught):
        return {"path": path, "compare": False}
    return result


def reference(path, out):
    try:
        ds = pydicom.dcmread(path, force=True)
        syntax = str(ds.file_meta.get("TransferSyntaxUID", "")) if hasattr(ds, "file_meta") else ""
        if not ds.is_little_endian or not (syntax in PLAIN_SYNTAXES or syntax.startswith(JPEG_PREFIX)):
            return out
        if syntax and ds.is_implicit_VR != (syntax == "1.2.840.10008.1.2"):
            return out
        walk = Walk()
        walk.run(ds)
        walk.fill_from_groups(ds)
    except Exception:
        return out
    v = walk.values
    if walk.pixels is None or not v["rows"] or not v["columns"]:
        return out
    rows, columns = int(v["rows"]), int(v["columns"])
    photometric = str(v["photometric"]).strip()
    bits = int(v["bitsAllocated"])
    window = (float(v["windowCenter"]), float(v["windowWidth"]))
    if walk.encapsulated:
        if not syntax.startswith(JPEG_PREFIX):
            return out
        try:
            stream = b"".join(decode_data_sequence(walk.pixels))  # Basic Offset Table excluded
            decoded = Image.open(io.BytesIO(stream))
            if decoded.mode not in ("L", "RGB"):
                return out
            # Three components without a JFIF or Adobe marker are YCbCr to libjpeg, but RGB to a
            # reader that trusts the photometric interpretation: left to the colour-model tests.
            if decoded.mode == "RGB" and photometric == "RGB" and not {"jfif", "adobe"} & set(decoded.info):
                return out
            rgb = np.asarray(decoded.convert("RGB"), dtype=np.uint8)
        except Exception:
            return out
        rows, columns = rgb.shape[0], rgb.shape[1]
        rgba = np.concatenate([rgb, np.full((rows, columns, 1), 255, np.uint8)], axis=2)
        frame, bits, window = rgba.tobytes(), 8, (127.5, 256.0)
    else:
        raw = bytes(walk.pixels)
        if photometric == "RGB" and bits == 8 and int(v["samplesPerPixel"]) == 3 and not int(v["planar"]):
            triplets = np.frombuffer(raw[: len(raw) // 3 * 3], np.uint8).reshape(-1, 3)
            rgba = np.concatenate([triplets, np.full((len(triplets), 1), 255, np.uint8)], axis=1)
            frame = rgba.tobytes()[: rows * columns * 4]
        elif photometric in ("MONOCHROME1", "MONOCHROME2") and bits in (8, 16):
            per_pixel = bits // 8
            if len(raw) < rows * columns * per_pixel:
                return out
            frame = raw[: rows * columns * per_pixel]
            if window[1] <= 0:
                signed = int(v["pixelRepresentation"]) != 0
                dtype = {(8, False): np.uint8, (8, True): np.int8,
                         (16, False): "<u2", (16, True): "<i2"}[(bits, signed)]
                samples = np.frombuffer(raw[: len(raw) // per_pixel * per_pixel], dtype).astype(np.float64)
                lo, hi = (samples.min(), samples.max()) if samples.size else (0.0, 1.0)
                slope, intercept = float(v["rescaleSlope"]), float(v["rescaleIntercept"])
                window = ((hi + lo) * slope * 0.5 + intercept, max((hi - lo) * slope, 1.0))
        else:
            return out
    slice_location = float(v["sliceLocation"])
    out.update({
        "compare": True, "rows": rows, "columns": columns, "bitsAllocated": bits,
        "bitsStored": int(v["bitsStored"]), "rescaleSlope": float(v["rescaleSlope"]),
        "rescaleIntercept": float(v["rescaleIntercept"]), "windowCenter": window[0],
        "windowWidth": window[1], "instanceNumber": int(v["instanceNumber"]),
        "positionKey": math.trunc(slice_location * 1000) if math.isfinite(slice_location) else 0,
        "pixelsSha256": hashlib.sha256(frame).hexdigest(),
    })
    return out


def main():
    for path in sys.argv[1:]:
        print(json.dumps(expected(path)))


if __name__ == "__main__":
    main()
