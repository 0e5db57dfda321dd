#!/usr/bin/python3
"""The analysis and mask services for the order tests, on 127.0.0.1. Usage: order_service.py KEY REPORTS
Checks what a real service would: the multipart layout byte for byte, the key, case.zip's entries in
order, meta.json's members, the mask readable by nibabel. Each upload's findings go to
REPORTS/NNN.json; it prints "PORT n" once listening.

POST /submit, POST / (no path given) 200 with an order number; /created 201; /fail 500; /slow 200
after 2 s; /stall never answers. POST /mask... answers "id=JOB": GET /mask/JOB gives 202 twice, then 200 with a mask of the
uploaded series' size; /maskbad/... a mask of the wrong size; /mask500/... 500; /mask202/... always 202."""
import gzip
import http.server
import io
import json
import os
import sys
import tempfile
import threading
import time
import zipfile

import nibabel
import numpy

BOUNDARY = b"----bcnyygzaqfoE5"
KEY = sys.argv[1].encode()
REPORTS = sys.argv[2]
lock = threading.Lock()
jobs = {}  # job id -> {"polls": n, "shape": (nx, ny, nz), "kind": base path}


def check_body(body, report):
    head = (b"--" + BOUNDARY + b'\r\nContent-Disposition: form-data; name="key"\r\n\r\n')
    if not body.startswith(head):
        return "bad first part"
    rest = body[len(head):]
    sep = (b"\r\n--" + BOUNDARY + b'\r\nContent-Disposition: form-data; name="file"; filename="case.zip"\r\n'
           b"Content-Type: application/zip\r\n\r\n")
    at = rest.find(sep)
    if at < 0:
        return "bad second part"
    report["key"] = rest[:at].decode("utf-8", "replace")
    tail = b"\r\n--" + BOUNDARY + b"--\r\n"
    if not body.endswith(tail):
        return "bad closing part"
    archive = rest[at + len(sep):len(rest) - len(tail)]
    z = zipfile.ZipFile(io.BytesIO(archive))
    if z.testzip() is not None:
        return "damaged archive"
    report["entries"] = [i.filename for i in z.infolist()]
    report["methods"] = sorted({i.compress_type for i in z.infolist()})
    report["archive"] = archive
    meta = z.read("meta.json").decode()
    report["meta_text"] = meta
    report["meta"] = json.loads(meta)
    if "mask.nii.gz" in report["entries"]:
        with tempfile.NamedTemporaryFile(suffix=".nii.gz") as f:
            f.write(z.read("mask.nii.gz"))
            f.flush()
            image = nibabel.load(f.name)
            report["mask_shape"] = list(image.shape)
            report["mask_voxels"] = int(numpy.count_nonzero(numpy.asarray(image.dataobj)))
    return None


def mask_bytes(shape):
    data = numpy.zeros(shape, dtype=numpy.uint8)
    data[1:4, 2:5, 0:2] = 1  # 18 voxels
    image = nibabel.Nifti1Image(data, numpy.eye(4))
    with tempfile.NamedTemporaryFile(suffix=".nii.gz") as f:
        nibabel.save(image, f.name)
        return open(f.name, "rb").read()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        report = {"path": self.path, "ua": self.headers.get("User-Agent"),
                  "content_type": self.headers.get("Content-Type")}
        length = int(self.headers.get("Content-Length", "-1"))
        body = self.rfile.read(length) if length >= 0 else b""
        report["length_ok"] = len(body) == length
        problem = None
        if report["content_type"] != "multipart/form-data; boundary=" + BOUNDARY.decode():
            problem = "bad content type"
        else:
            try:
                problem = check_body(body, report)
            except Exception as e:  # a broken archive or manifest is what the test wants to hear about
                problem = "exception: %r" % e
        report["problem"] = problem
        archive = report.pop("archive", None)
        with lock:
            number = len([n for n in os.listdir(REPORTS) if n.endswith(".json")])
            name = os.path.join(REPORTS, "%03d.json" % number)
            if archive is not None:  # the archive as received, for byte comparisons
                with open(os.path.join(REPORTS, "%03d.zip" % number), "wb") as f:
                    f.write(archive)
            with open(name + ".tmp", "w") as f:
                json.dump(report, f)
            os.rename(name + ".tmp", name)
        if problem:
            return self.answer(400, problem.encode())
        if report["key"].encode() != KEY:
            return self.answer(403, b"wrong key")
        base = self.path.rstrip("/")
        if base in ("/submit", ""):
            return self.answer(200, "заказ A17 принят".encode())
        if base == "/stall":  # takes the case and never answers
            time.sleep(3600)
        if base == "/slow":
            time.sleep(2)
            return self.answer(200, b"order slow")
        if base == "/created":
            return self.answer(201, b"created, not accepted")
        if base == "/fail":
            return self.answer(500, b"boom")
        if base.startswith("/mask"):
            meta = report["meta"]
            job = "abc" if base == "/mask" else base[1:] + "job"
            with lock:
                jobs[job] = {"polls": 0, "shape": (meta["nx"], meta["ny"], meta["nz"]), "kind": base}
            return self.answer(200, ("id=" + job + "\r\n").encode())
        return self.answer(404, b"no such service")

    def do_GET(self):
        with lock:
            polls = open(os.path.join(REPORTS, "polls.txt"), "a")
            polls.write(self.path + " " + str(self.headers.get("User-Agent")) + "\n")
            polls.close()
        parts = self.path.strip("/").split("/")
        job = jobs.get(parts[-1]) if len(parts) == 2 else None
        if job is None:
            return self.answer(404, b"no such job")
        job["polls"] += 1
        kind = job["kind"]
        if kind == "/mask500":
            return self.answer(500, b"model crashed")
        if kind == "/mask202" or job["polls"] <= 2:
            return self.answer(202, b"working")
        shape = job["shape"]
        if kind == "/maskbad":
            shape = (shape[0] + 1, shape[1], shape[2])
        return self.answer(200, mask_bytes(shape))


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
