#!/usr/bin/python3
"""Writes the seed corpora of the network and file-format fuzz targets from real peers and real
files: Orthanc (DIMSE and its DICOMweb plugin) on 127.0.0.1 answering veldor-cli and curl, the link
tests' server (tests/net/link_server.py), CBCT packages around pydicom's images, nibabel's NIfTI
masks, gzip members of the test data, and keys.ini files in the viewer's format.
Usage: make_seeds.py VELDOR_CLI TESTDATA OUT   (OUT gets one folder per target)"""
import gzip
import io
import json
import os
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

import nibabel
import numpy

CLI, DATA, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests")
PYDICOM = os.path.join(DATA, "pydicom", "test_files")
SMALL = [os.path.join(PYDICOM, n) for n in ("CT_small.dcm", "MR_small.dcm", "rtplan.dcm")]


def save(target, name, data):
    os.makedirs(os.path.join(OUT, target), exist_ok=True)
    with open(os.path.join(OUT, target, name), "wb") as f:
        f.write(data)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_port(port):
    for _ in range(200):
        try:
            socket.create_connection(("127.0.0.1", port), 0.2).close()
            return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("port %d never opened" % port)


class Recorder:
    """A TCP relay that keeps every byte the server sent on each connection."""

    def __init__(self, server_port):
        self.server_port = server_port
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen()
        self.port = self.listener.getsockname()[1]
        self.answers = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            client, _ = self.listener.accept()
            server = socket.create_connection(("127.0.0.1", self.server_port))
            answer = bytearray()
            self.answers.append(answer)
            threading.Thread(target=self.pump, args=(client, server, None), daemon=True).start()
            threading.Thread(target=self.pump, args=(server, client, answer), daemon=True).start()

    @staticmethod
    def pump(src, dst, keep):
        while True:
            try:
                data = src.recv(65536)
            except OSError:
                data = b""
            if not data:
                try:
                    dst.shutdown(socket.SHUT_WR)
                except OSError:
                    pass
                return
            if keep is not None:
                keep += data
            dst.sendall(data)


def pdus(stream):
    at = 0
    while at + 6 <= len(stream):
        kind, length = stream[at], struct.unpack(">I", stream[at + 2:at + 6])[0]
        yield kind, stream[at + 6:at + 6 + length]
        at += 6 + length


def pdu(kind, body):
    return bytes([kind, 0]) + struct.pack(">I", len(body)) + body


def reframed(stream, piece):
    """The same answer with every PDV cut into fragments of `piece` bytes, each in a PDU of its own:
    the messages then gather across PDU boundaries."""
    out = bytearray()
    for kind, body in pdus(stream):
        if kind != 4:
            out += pdu(kind, body)
            continue
        at = 0
        while at + 6 <= len(body):
            length = struct.unpack(">I", body[at:at + 4])[0]
            context, control = body[at + 4], body[at + 5]
            value = body[at + 6:at + 4 + length]
            at += 4 + length
            cuts = [value[i:i + piece] for i in range(0, len(value), piece)] or [b""]
            for i, cut in enumerate(cuts):
                last = control if i == len(cuts) - 1 else control & ~2
                out += pdu(4, struct.pack(">I", len(cut) + 2) + bytes([context, last]) + cut)
    return bytes(out)


def orthanc(work):
    dicom, http = free_port(), free_port()
    config = os.path.join(work, "orthanc.json")
    storage = os.path.join(work, "storage")
    with open(config, "w") as f:
        json.dump({
            "Name": "VELDOR-SEEDS", "StorageDirectory": storage, "IndexDirectory": storage,
            "DicomAet": "ORTHANC", "DicomPort": dicom, "HttpPort": http, "RemoteAccessAllowed": False,
            "AuthenticationEnabled": False, "StorageCompression": False,
            "Plugins": ["/usr/share/orthanc/plugins/libOrthancDicomWeb.so"],
            "DicomWeb": {"Enable": True, "Root": "/dicom-web/", "EnableWado": False},
            "DicomModalities": {"cli": {"AET": "VELCLI", "Host": "127.0.0.1", "Port": 104,
                                        "AllowFind": True, "AllowGet": True}},
        }, f)
    log = open(os.path.join(work, "orthanc.log"), "w")
    process = subprocess.Popen(["Orthanc", config], stdout=log, stderr=log)
    wait_port(dicom)
    wait_port(http)
    return process, dicom, http


def network_seeds(work):
    process, dicom, http = orthanc(work)
    try:
        subprocess.run(["storescu", "-aec", "ORTHANC", "127.0.0.1", str(dicom)] + SMALL, check=True)
        recorder = Recorder(dicom)
        searches = [[], ["--patient", "CompressedSamples*"], ["--modality", "MR"], ["--patient", "NOBODY"]]
        for args in searches:
            subprocess.run([CLI, "pacs", "find", "127.0.0.1", str(recorder.port), "ORTHANC",
                            "--calling", "VELCLI"] + args, check=True, stdout=subprocess.PIPE)
        time.sleep(0.3)
        for i, answer in enumerate(recorder.answers):
            save("find_answers_fuzz", "orthanc_%d" % i, bytes(answer))
            save("find_answers_fuzz", "orthanc_%d_split" % i, reframed(bytes(answer), 7))
        base = "http://127.0.0.1:%d/dicom-web" % http
        uids = []
        for i, query in enumerate(["", "?includefield=00081030&includefield=00080061", "?PatientName=NOBODY",
                                   "?limit=1"]):
            body = urllib.request.urlopen(base + "/studies" + query).read()
            save("dicomweb_json_fuzz", "qido_%d.json" % i, body)
            if i == 1:
                uids = [s["0020000D"]["Value"][0] for s in json.loads(body)]
        for i, uid in enumerate(uids):
            body = urllib.request.urlopen(base + "/studies?StudyInstanceUID=%s&includefield=00201208" % uid).read()
            save("dicomweb_json_fuzz", "count_%d.json" % i, body)
            request = urllib.request.Request(base + "/studies/" + uid,
                                             headers={"Accept": 'multipart/related; type="application/dicom"'})
            answer = urllib.request.urlopen(request)
            save("multipart_fuzz", "wado_%d" % i,
                 answer.headers["Content-Type"].encode() + b"\n" + answer.read())
    finally:
        process.terminate()
        process.wait()


def link_seeds(work):
    """The link tests' server answering as it does in those tests, the addresses the tests hand the
    download, and the entry names of the archives it serves."""
    import zipfile
    root = os.path.join(work, "links")
    os.makedirs(root)
    fixtures = os.path.join(TESTS, "net", "link_fixtures.py")
    series = os.path.join(work, "series")
    os.makedirs(series)
    for path in SMALL[:2]:
        os.symlink(os.path.abspath(path), os.path.join(series, os.path.basename(path)))
    subprocess.run([sys.executable, fixtures, "zip", os.path.join(root, "study.zip"), series], check=True)
    subprocess.run([sys.executable, fixtures, "slip", os.path.join(root, "slip.zip")], check=True)
    server = subprocess.Popen([sys.executable, os.path.join(TESTS, "net", "link_server.py"), root],
                              stdout=subprocess.PIPE)
    try:
        port = int(server.stdout.readline().split()[1])
        base = "http://127.0.0.1:%d" % port
        pages = {"cloud_page": "/cloud.mail.ru/public/Ab/study.zip", "cloud_page_missing": "/cloud.mail.ru/public/x",
                 "yandex_api": "/v1/disk/public/resources/download?public_key=https%3A%2F%2Fdisk.yandex.ru%2Fd%2Fstudy.zip",
                 "yandex_api_missing": "/v1/disk/public/resources/download?public_key=nothing",
                 "html_page": "/html/study.zip", "unknown": "/nowhere"}
        for name, path in pages.items():
            try:
                body = urllib.request.urlopen(base + path).read()
            except urllib.error.HTTPError as error:  # the 404 answers are seeds too
                body = error.read()
            save("link_answers_fuzz", name, body)
    finally:
        server.kill()
        server.wait()
    for archive in ("study.zip", "slip.zip"):
        with zipfile.ZipFile(os.path.join(root, archive)) as z:
            for i, entry in enumerate(z.namelist()):
                save("link_answers_fuzz", "%s_entry_%d" % (archive, i), entry.encode())
    addresses = ["https://disk.yandex.ru/d/Ab Cd", "https://drive.google.com/file/d/1AbC-x_9/view?usp=sharing",
                 "https://drive.google.com/open?id=1AbC&x=1", "https://cloud.mail.ru/public/Ab/Cd",
                 "http://127.0.0.1:8/a/study.zip?dl=1", "http://h/x/file.dcm?token=12#part"]
    for i, address in enumerate(addresses):
        save("link_answers_fuzz", "address_%d" % i, address.encode())


def pe_package(payload, type_name=""):
    """A PE file whose resource tree holds `payload` as resource 130 of RT_RCDATA or of a named type,
    laid out as the CBCT tests lay theirs out."""
    rsrc, raw_offset, lfanew, optional_size, subdir, name_at = 0x1000, 0x200, 0x40, 240, 0x80000000, 0x58

    def put(buffer, at, fmt, value):
        struct.pack_into(fmt, buffer, at, value)

    tree = bytearray(name_at)
    put(tree, 12 if type_name else 14, "<H", 1)
    put(tree, 16, "<I", subdir | name_at if type_name else 10)
    put(tree, 20, "<I", subdir | 0x18)
    put(tree, 0x18 + 14, "<H", 1)
    put(tree, 0x28, "<I", 130)
    put(tree, 0x2C, "<I", subdir | 0x30)
    put(tree, 0x30 + 14, "<H", 1)
    put(tree, 0x40, "<I", 1033)
    put(tree, 0x44, "<I", 0x48)
    if type_name:
        tree += struct.pack("<H", len(type_name)) + type_name.encode("utf-16-le")
    tree += bytes(-len(tree) % 8)
    put(tree, 0x48, "<I", rsrc + len(tree))
    put(tree, 0x4C, "<I", len(payload))
    tree += payload
    pe = bytearray(raw_offset)
    pe[0:2] = b"MZ"
    put(pe, 0x3C, "<I", lfanew)
    put(pe, lfanew, "<I", 0x00004550)
    coff = lfanew + 4
    put(pe, coff, "<H", 0x8664)
    put(pe, coff + 2, "<H", 1)
    put(pe, coff + 16, "<H", optional_size)
    opt = coff + 20
    put(pe, opt, "<H", 0x20B)
    put(pe, opt + 108, "<I", 16)
    put(pe, opt + 112 + 16, "<I", rsrc)
    put(pe, opt + 112 + 20, "<I", len(tree))
    section = opt + optional_size
    pe[section:section + 5] = b".rsrc"
    put(pe, section + 8, "<I", len(tree))
    put(pe, section + 12, "<I", rsrc)
    put(pe, section + 16, "<I", len(tree))
    put(pe, section + 20, "<I", raw_offset)
    return bytes(pe + tree)


def inv_file(ds, depth, streams):
    """An INVFile resource: the header from the data set's own attributes, then the code-streams."""
    spacing = [float(v) for v in ds.get("PixelSpacing", [0.5, 0.5])] + [float(ds.get("SliceThickness", 1) or 1)]
    window = "%s %s" % (ds.get("WindowWidth", 2000), ds.get("WindowCenter", 500))
    text = ('<?xml version="1.0"?>\n<INVFile>\n<Volume Dimensions="%d %d %d" Spacing="%s" WindowLevel="%s"/>\n'
            '<Tag id="00100010" Value="%s"/>\n<Tag id="00080020" Value=\'%s\'/>\n<AppendedData encoding="raw">_'
            % (ds.Columns, ds.Rows, depth, " ".join("%g" % v for v in spacing), window, ds.get("PatientName", ""),
               ds.get("StudyDate", "")))
    out = bytearray(text.encode()) + struct.pack("<I", len(streams)) + bytes(4 * len(streams))
    for stream in streams:
        out += stream
    return bytes(out + b"</AppendedData>\n</INVFile>\n")


def cbct_seeds(work):
    """CBCT packages made as the CBCT tests make theirs, from pydicom's images: OpenJPEG and OpenJPH
    code-streams of real slices, and the JPEG 2000 code-streams of pydicom's own files as they are."""
    import pydicom
    from pydicom.encaps import generate_pixel_data_frame

    def opj(pixels, signed):
        base = os.path.join(work, "cs%d" % len(os.listdir(work)))
        components, rows, columns = pixels.shape
        pixels.astype("<u2" if not signed else "<i2").tofile(base + ".rawl")
        subprocess.run(["opj_compress", "-i", base + ".rawl", "-o", base + ".j2k", "-F",
                        "%d,%d,%d,16,%s" % (columns, rows, components, "s" if signed else "u"), "-mct", "0",
                        "-n", "2"], check=True, stdout=subprocess.DEVNULL)
        return open(base + ".j2k", "rb").read()

    def ojph(image):
        base = os.path.join(work, "ht%d" % len(os.listdir(work)))
        rows, columns = image.shape
        with open(base + ".pgm", "wb") as f:
            f.write(b"P5\n%d %d\n4095\n" % (columns, rows) + image.astype(">u2").tobytes())
        subprocess.run(["ojph_compress", "-i", base + ".pgm", "-o", base + ".j2c", "-num_decomps", "2",
                        "-reversible", "true"], check=True, stdout=subprocess.DEVNULL)
        return open(base + ".j2c", "rb").read()

    mr = pydicom.dcmread(os.path.join(PYDICOM, "MR_small.dcm"))
    ct = pydicom.dcmread(os.path.join(PYDICOM, "CT_small.dcm"))
    m = mr.pixel_array
    stacks = [opj(numpy.stack([m, m[::-1]]), True), opj(numpy.stack([m.T, m[:, ::-1], m[::-1, ::-1]]), True)]
    save("cbct_package_fuzz", "mr_small.exe", pe_package(inv_file(mr, 5, stacks)))
    save("cbct_package_fuzz", "mr_small.inv", inv_file(mr, 5, stacks))
    c = ct.pixel_array
    save("cbct_package_fuzz", "ct_small_data.exe",
         pe_package(inv_file(ct, 2, [opj(c[None], True), opj(c[None, ::-1], True)]), "DATA"))
    twelve = numpy.clip(m.astype(numpy.int32), 0, 4095)
    save("cbct_package_fuzz", "mr_small_ht.exe",
         pe_package(inv_file(mr, 2, [ojph(twelve), ojph(twelve[::-1])])))
    frames = []
    for name in ("MR_small_jp2klossless.dcm", "693_J2KI.dcm"):
        frames.append(next(generate_pixel_data_frame(pydicom.dcmread(os.path.join(PYDICOM, name)).PixelData)))
    lossless = pydicom.dcmread(os.path.join(PYDICOM, "MR_small_jp2klossless.dcm"))
    save("cbct_package_fuzz", "pydicom_j2k.exe", pe_package(inv_file(lossless, 2, frames)))


def nifti_mask(shape, seed):
    data = numpy.zeros(shape, dtype=numpy.uint8)
    data[1:4, 2:5, 0:2] = seed
    with tempfile.NamedTemporaryFile(suffix=".nii.gz") as f:
        nibabel.save(nibabel.Nifti1Image(data, numpy.eye(4)), f.name)
        return open(f.name, "rb").read()


def file_seeds():
    # The order and mask services' answers, as the order tests' service gives them.
    save("order_answers_fuzz", "accepted", "заказ A17 принят".encode())
    save("order_answers_fuzz", "job_id", b"id=7f3c9a1e-job\r\n")
    save("order_answers_fuzz", "mask", nifti_mask((8, 6, 4), 1))
    save("order_answers_fuzz", "mask_wrong_size", nifti_mask((5, 5, 5), 1))
    save("order_answers_fuzz", "failure_500", ("ошибка сервера: " + "маска " * 40).encode())
    # gzip members: nibabel's masks and Python's gzip (file name field set) of small test files.
    save("gzip_fuzz", "mask.nii.gz", nifti_mask((8, 6, 4), 3))
    for name in ("CT_small.dcm", "rtplan.dcm"):
        raw = open(os.path.join(PYDICOM, name), "rb").read()
        buffer = io.BytesIO()
        with gzip.GzipFile(filename=name, mode="wb", fileobj=buffer, mtime=0) as g:
            g.write(raw[:16384])
        save("gzip_fuzz", name + ".gz", buffer.getvalue())
    # keys.ini as the viewer writes it, and as people edit it.
    save("keys_ini_fuzz", "written", b"[keys]\r\ntool:zoom=0x4B,1\r\ncine=0x20,0\r\nexport:png=0x50,1\r\n")
    save("keys_ini_fuzz", "edited", b"; mine\n[ui]\nlang=en\n[Keys]\n  Tool:Pan = \"0x51,0\" \nframe:next=40,0\n")
    save("keys_ini_fuzz", "utf16", "\ufeff[keys]\r\nhelp=0x71,0\r\n".encode("utf-16-le"))
    save("keys_ini_fuzz", "bom_octal", b"\xef\xbb\xbf[keys]\nop:fit=0273,1\ntoggle:anon=0x1FF,0\n")


# Transfer syntaxes of the codec targets; each seed is the 6-byte frame layout the target reads
# first (width, height, samples - 1, bits allocated as 0/1/2 for 8/16/32) and a real code-stream.
CODECS = {
    "1.2.840.10008.1.2.4.50": "ijg_jpeg_fuzz", "1.2.840.10008.1.2.4.51": "ijg_jpeg_fuzz",
    "1.2.840.10008.1.2.4.57": "jpeg_lossless_fuzz", "1.2.840.10008.1.2.4.70": "jpeg_lossless_fuzz",
    "1.2.840.10008.1.2.4.80": "jpegls_fuzz", "1.2.840.10008.1.2.4.81": "jpegls_fuzz",
    "1.2.840.10008.1.2.4.90": "j2k_fuzz", "1.2.840.10008.1.2.4.91": "j2k_fuzz",
    "1.2.840.10008.1.2.5": "rle_fuzz",
}
SMALL_FILE = 48 * 1024


def dicom_seeds():
    """Small real files whole for the file readers, their first code-stream for the codec targets."""
    import pydicom
    from pydicom.encaps import generate_pixel_data_frame
    for name in sorted(os.listdir(PYDICOM)):
        path = os.path.join(PYDICOM, name)
        if not name.endswith(".dcm") or not os.path.isfile(path):
            continue
        raw = open(path, "rb").read()
        if len(raw) <= SMALL_FILE:
            for target in ("fuzz_parse_dicom", "dicom_frames_fuzz"):
                save(target, name, raw)
        try:
            ds = pydicom.dcmread(path)
            target = CODECS.get(str(ds.file_meta.TransferSyntaxUID))
            if not target:
                continue
            frame = next(generate_pixel_data_frame(ds.PixelData, int(ds.get("NumberOfFrames", 1) or 1)))
        except Exception:  # files pydicom itself cannot split are not seeds
            continue
        if len(frame) > SMALL_FILE:
            continue
        bits = {8: 0, 16: 1, 32: 2}.get(int(ds.BitsAllocated), 1)
        layout = struct.pack("<HHBB", int(ds.Columns), int(ds.Rows), int(ds.SamplesPerPixel) - 1, bits)
        save(target, name, layout + frame)


def format_seeds():
    """Seeds of the other file readers: archives, masks, settings, CLUT files, character sets."""
    import pydicom
    import zipfile
    for target in ("nifti_fuzz",):
        save(target, "mask.nii.gz", nifti_mask((8, 6, 4), 1))
        save(target, "mask_values.nii.gz", nifti_mask((5, 5, 5), 7))
    for name in os.listdir(os.path.join(OUT, "keys_ini_fuzz")):
        save("ini_file_fuzz", name, open(os.path.join(OUT, "keys_ini_fuzz", name), "rb").read())
    save("ini_file_fuzz", "veldor.ini", b"[ui]\r\nlang=ru\r\ntheme=dark\r\n")
    for name in os.listdir(os.path.join(OUT, "find_answers_fuzz")):
        save("fuzz_net_decode", name, open(os.path.join(OUT, "find_answers_fuzz", name), "rb").read())
    save("clut_fuzz", "written.clut", b"VELDOR CLUT v1\nlo -500\nhi 1500\nalpha 0.8\nbright 1.2\nbase 4\n")
    inner = io.BytesIO()
    with zipfile.ZipFile(inner, "w", zipfile.ZIP_DEFLATED) as z:
        z.write(os.path.join(PYDICOM, "MR_small.dcm"), "series/MR_small.dcm")
    outer = io.BytesIO()
    with zipfile.ZipFile(outer, "w", zipfile.ZIP_DEFLATED) as z:
        z.write(os.path.join(PYDICOM, "CT_small.dcm"), "CT_small.dcm")
        z.writestr("inner.zip", inner.getvalue())
    save("zip_expand_fuzz", "study.zip", outer.getvalue())
    charsets = os.path.join(DATA, "pydicom", "charset_files")
    for name in sorted(os.listdir(charsets)):
        try:
            ds = pydicom.dcmread(os.path.join(charsets, name))
            charset = ds.data_element("SpecificCharacterSet").value
            value = ds.data_element("PatientName").value.original_string
        except Exception:  # files without both attributes are not seeds
            continue
        charset = "\\".join(charset) if isinstance(charset, list) else str(charset)
        save("charset_fuzz", name, bytes([len(charset) % 256]) + charset.encode() + value)


def main():
    # As root, the servers run in a network namespace of their own with only loopback up.
    if os.geteuid() == 0 and not os.environ.get("VELDOR_SEEDS_PRIVATE"):
        os.environ["VELDOR_SEEDS_PRIVATE"] = "1"
        os.execvp("unshare", ["unshare", "-n", "sh", "-c", 'ip link set lo up && exec "$0" "$@"',
                              sys.executable] + sys.argv)
    with tempfile.TemporaryDirectory() as work:
        network_seeds(work)
        link_seeds(work)
    with tempfile.TemporaryDirectory() as work:
        cbct_seeds(work)
    file_seeds()
    dicom_seeds()
    format_seeds()


main()
