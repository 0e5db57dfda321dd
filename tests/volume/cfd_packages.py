#!/usr/bin/python3
"""Writes the CFD test packages into a folder: legacy VTK text, binary STL caps, ZIP entries stored,
deflated or bzip2-compressed. Usage: cfd_packages.py OUTDIR [--no-bomb] [--bundles]
--bundles also writes each package as a bundle of entries ("#@ name" lines), the fuzz target's
second input form."""
import os
import struct
import sys
import zipfile

STORED, DEFLATED, BZIP2 = zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED, zipfile.ZIP_BZIP2


def vtk(points, polygons=None, lines=None, fields=None, header_counts=None):
    """points: [(x,y,z)], polygons/lines: [[i...]], fields: [(name, components, values)]."""
    out = ["# vtk DataFile Version 3.0", "flow results", "ASCII", "DATASET POLYDATA"]
    counts = header_counts or {}
    out.append("POINTS %s float" % counts.get("POINTS", len(points)))
    out.extend(" ".join(repr(float(c)) if isinstance(c, (int, float)) else c for c in p) for p in points)
    for key, cells in (("POLYGONS", polygons), ("LINES", lines)):
        if cells is None:
            continue
        size = sum(len(c) + 1 for c in cells)
        out.append("%s %s %d" % (key, counts.get(key, len(cells)), size))
        out.extend(" ".join(str(v) for v in [len(c)] + list(c)) for c in cells)
    if fields:
        out.append("POINT_DATA %d" % len(points))
        out.append("FIELD FieldData %d" % len(fields))
        for name, components, values in fields:
            out.append("%s %d %d float" % (name, components, len(values) // components))
            for i in range(0, len(values), 9):
                out.append(" ".join(repr(float(v)) for v in values[i:i + 9]))
    return ("\n".join(out) + "\n").encode()


def stl(triangles):
    data = bytearray(b"cap".ljust(80, b" ")) + struct.pack("<I", len(triangles))
    for tri in triangles:
        data += struct.pack("<3f", 0, 0, 1)
        for v in tri:
            data += struct.pack("<3f", *v)
        data += b"\0\0"
    return bytes(data)


def speeds(n, scale=1.0):
    u = []
    for j in range(n):
        u += [scale * j, 0.0, 0.0]
    return u


PENTAGON = [(0, 0, 0), (10, 0, 0), (12, 8, 0), (5, 12, 0), (-2, 8, 0)]
SLICE_WITH_K = vtk(PENTAGON, polygons=[[0, 1, 2, 3, 4]],
                   fields=[("U", 3, speeds(5, 0.5)), ("k", 1, [0.0, 0.1, 0.2, 0.3, 0.4])])
SLICE_NO_K = vtk([(0, 0, 5), (10, 0, 5), (0, 10, 5)], polygons=[[0, 1, 2]],
                 fields=[("U", 3, speeds(3))])
# "k" first and an array the reader does not want in between.
SLICE_K_FIRST = vtk([(0, 0, 10), (10, 0, 10), (10, 10, 10), (0, 10, 10)], polygons=[[0, 1, 2], [0, 2, 3]],
                    fields=[("k", 1, [0.8, 0.0, 0.1, 0.2]), ("p", 1, [1, 2, 3, 4]), ("U", 3, speeds(4))])
STREAM_L = vtk([(0, 0, 0), (1, 1, 1), (2, 2, 2), (3, 3, 3), (4, 4, 4)], lines=[[0, 1, 2], [3, 4]],
               fields=[("U", 3, speeds(5, 0.25))])
STREAM_R = vtk([(5, 0, 0), (5, 1, 0), (5, 2, 0)], lines=[[0, 1, 2]])  # no "U": speed 0
SQUARE_CAP = stl([[(0, 0, -5), (10, 0, -5), (10, 10, -5)], [(0, 0, -5), (10, 10, -5), (0, 10, -5)]])
TRIANGLE_CAP = stl([[(0, 0, 20), (4, 0, 20), (0, 4, 20)]])
BROKEN_CAP = SQUARE_CAP[:-7]
MANIFEST = b'{"case": "demo", "range": [0.1, 2.0], "y_mm": [1, 2.5, 4], "units": "m/s"}'


def base(**changes):
    entries = {
        "manifest.json": (MANIFEST, DEFLATED),
        "slices/s01.vtk": (SLICE_WITH_K, DEFLATED),
        "slices/s02.vtk": (SLICE_NO_K, STORED),
        "slices/s03.vtk": (SLICE_K_FIRST, DEFLATED),
        "streams/vL.vtk": (STREAM_L, DEFLATED),
        "streams/vR.vtk": (STREAM_R, STORED),
        "caps/inlet_L.stl": (SQUARE_CAP, STORED),
        "caps/inlet_R.stl": (BROKEN_CAP, DEFLATED),
        "caps/outlet.stl": (TRIANGLE_CAP, DEFLATED),
    }
    for name, value in changes.items():
        name = name.replace("__", "/").replace("_DOT_", ".")
        if value is None:
            entries.pop(name, None)
        elif isinstance(value, tuple):
            entries[name] = value
        else:
            entries[name] = (value, entries.get(name, (None, DEFLATED))[1])
    return entries


def write(path, entries):
    with zipfile.ZipFile(path, "w") as z:
        for name, (data, method) in entries.items():
            z.writestr(zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0)), data, compress_type=method)


def slice_entry(**kwargs):
    return vtk(**kwargs)


TRIANGLE = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]
PACKAGES = {
    "full": base(**{"slices__s05_DOT_vtk": (SLICE_NO_K, DEFLATED)}),
    "range_zero": base(**{"manifest_DOT_json": b'{"range": [0, 0]}'}),
    "ymm_plain": base(**{"manifest_DOT_json": b'{"y_mm": 5, "range": [0, 3]}'}),
    "ymm_spaced": base(**{"manifest_DOT_json": b'{"range":[0,3],"y_mm" :\n [ -2 ,7,  9.5 ]}'}),
    "bzip2_slice": base(**{"slices__s02_DOT_vtk": (SLICE_NO_K, BZIP2)}),
    "bzip2_manifest": base(**{"manifest_DOT_json": (MANIFEST, BZIP2)}),
    "no_manifest": base(**{"manifest_DOT_json": None}),
    "no_range": base(**{"manifest_DOT_json": b'{"y_mm": [1]}'}),
    "broken_range": base(**{"manifest_DOT_json": b'{"range": 5}'}),
    "no_first_slice": base(**{"slices__s01_DOT_vtk": None}),
    "two_gon": base(**{"slices__s02_DOT_vtk": vtk(TRIANGLE, polygons=[[0, 1]], fields=[("U", 3, speeds(3))])}),
    "slice_no_points": base(**{"slices__s01_DOT_vtk": b"POLYGONS 1 4\n3 0 1 2\n"}),
    "slice_nan": base(**{"slices__s01_DOT_vtk": vtk([(0, 0, 0), ("nan", "0", "0"), (0, 1, 0)],
                                                     polygons=[[0, 1, 2]], fields=[("U", 3, speeds(3))])}),
    "slice_absurd_points": base(**{"slices__s01_DOT_vtk": vtk(TRIANGLE, polygons=[[0, 1, 2]],
                                                               fields=[("U", 3, speeds(3))],
                                                               header_counts={"POINTS": 2000000000})}),
    "slice_absurd_polygons": base(**{"slices__s01_DOT_vtk": vtk(TRIANGLE, polygons=[[0, 1, 2]],
                                                                 fields=[("U", 3, speeds(3))],
                                                                 header_counts={"POLYGONS": 2147483647})}),
    "slice_bad_index": base(**{"slices__s01_DOT_vtk": vtk(TRIANGLE, polygons=[[0, 1, 3]],
                                                           fields=[("U", 3, speeds(3))])}),
    "slice_no_u": base(**{"slices__s01_DOT_vtk": vtk(TRIANGLE, polygons=[[0, 1, 2]], fields=[("k", 1, [1, 2, 3])])}),
    "slice_short_u": base(**{"slices__s01_DOT_vtk": vtk(TRIANGLE, polygons=[[0, 1, 2]],
                                                         fields=[("U", 3, speeds(2))])}),
    "no_right_streams": base(**{"streams__vR_DOT_vtk": None}),
    "streams_no_points": base(**{"streams__vL_DOT_vtk": b"LINES 1 3\n2 0 1\n"}),
    "streams_no_lines": base(**{"streams__vL_DOT_vtk": vtk(TRIANGLE)}),
    "streams_bad_size": base(**{"streams__vL_DOT_vtk": vtk(TRIANGLE) + b"LINES 2 5\n2 0 1\nx 1 2\n"}),
    "streams_bad_index": base(**{"streams__vL_DOT_vtk": vtk(TRIANGLE, lines=[[0, 1, 7]])}),
    "streams_absurd_lines": base(**{"streams__vL_DOT_vtk": vtk(TRIANGLE, lines=[[0, 1]],
                                                                header_counts={"LINES": 2000000000})}),
}


def damaged(path):
    """The full package with one byte of a stored slice changed, so its check sum fails."""
    write(path, base())
    data = open(path, "rb").read()
    marker = b"POINTS 3 float\n0.0 0.0 5.0"
    at = data.index(marker)
    data = data[:at] + b"POINTS 3 float\n0.0 0.0 6.0" + data[at + len(marker):]
    open(path, "wb").write(data)


def bomb(path):
    """A first slice that inflates to 300 MB from a few hundred kilobytes."""
    entries = base()
    with zipfile.ZipFile(path, "w") as z:
        for name, (data, method) in entries.items():
            if name == "slices/s01.vtk":
                info = zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0))
                info.compress_type = DEFLATED
                with z.open(info, "w", force_zip64=True) as f:
                    chunk = b" " * (1 << 20)
                    for _ in range(300):
                        f.write(chunk)
            else:
                z.writestr(zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0)), data, compress_type=method)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, entries in PACKAGES.items():
        write(os.path.join(out, name + ".zip"), entries)
    damaged(os.path.join(out, "damaged.zip"))
    open(os.path.join(out, "not_zip.zip"), "wb").write(b"this is not an archive\n" * 4)
    open(os.path.join(out, "empty.zip"), "wb").close()
    if "--bundles" in sys.argv:
        for name, entries in PACKAGES.items():
            with open(os.path.join(out, name + ".bundle"), "wb") as f:
                f.write(b"\n".join(b"#@ " + n.encode() + b"\n" + data for n, (data, _) in entries.items()))
    if "--no-bomb" not in sys.argv:
        bomb(os.path.join(out, "bomb.zip"))


if __name__ == "__main__":
    main()
