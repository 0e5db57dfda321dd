"""Loopback HTTP server for the link download tests.

Serves the files of ROOT and imitates the answers the download meets: no Content-Length, a body
shorter than announced, a slow body, an HTML page, a redirect, the Yandex.Disk API, the Google Drive
download address and a Mail.ru Cloud page. Prints "PORT <n>" when ready. Listens on 127.0.0.1 only.
"""
import http.server
import os
import sys
import time
import urllib.parse

ROOT = sys.argv[1]
TOKEN = "tok123"


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def port(self):
        return self.server.server_address[1]

    def file_bytes(self, name):
        path = os.path.join(ROOT, os.path.basename(urllib.parse.unquote(name)))
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def answer(self, body, status=200, length=None, kind="application/octet-stream", chunk=None):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        if length is not None:
            self.send_header("Content-Length", str(length))
        self.end_headers()
        if chunk is None:
            self.wfile.write(body)
            return
        for i in range(0, len(body), chunk):
            self.wfile.write(body[i:i + chunk])
            self.wfile.flush()
            time.sleep(0.05)

    def send_file(self, name, mode="plain"):
        data = self.file_bytes(name)
        if data is None:
            self.answer(b"<html>not found</html>", 404, kind="text/html")
        elif mode == "nolength":
            self.answer(data)
        elif mode == "short":
            self.answer(data, length=len(data) + 1000)
        elif mode == "slow":
            self.answer(data, length=len(data), chunk=65536)
        else:
            self.answer(data, length=len(data))

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        parts = url.path.strip("/").split("/")
        head, last = parts[0], parts[-1]
        if head in ("files", "nolength", "short", "slow"):
            self.send_file(last, head)
        elif head == "html":
            page = b"<!DOCTYPE html><html><body>Sign in to continue</body></html>"
            self.answer(page, length=len(page), kind="text/html")
        elif head == "redirect":
            self.send_response(302)
            self.send_header("Location", "http://127.0.0.1:%d/files/%s" % (self.port(), last))
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif url.path == "/v1/disk/public/resources/download":
            self.yandex(query.get("public_key", [""])[0])
        elif url.path == "/uc" and query.get("export") == ["download"] and query.get("confirm") == ["t"]:
            self.send_file(query.get("id", [""])[0])
        elif head == "cloud.mail.ru":
            self.cloud_page(last)
        elif head == "weblink" and len(parts) == 5 and parts[3] == TOKEN:
            self.send_file(last)
        else:
            self.answer(b"<html>unknown</html>", 404, kind="text/html")

    def yandex(self, key):
        name = key.rstrip("/").split("/")[-1]
        if self.file_bytes(name) is None:
            body = b'{"message":"Resource not found.","error":"DiskNotFoundError"}'
            self.answer(body, 404, length=len(body), kind="application/json")
            return
        href = "http:\\/\\/127.0.0.1:%d\\/files\\/%s" % (self.port(), name)
        body = ('{"href":"%s","method":"GET","templated":false}' % href).encode()
        self.answer(body, length=len(body), kind="application/json")

    def cloud_page(self, name):
        page = (
            '<html><script>window.cloudSettings={"name":"folder","weblink":{"name":"%s","size":1},'
            '"dwl_token":"%s","dispatcher":{"weblink_view":[],"stock":{"count":{"all":1},'
            '"url":"http:\\/\\/127.0.0.1:%d\\/weblink\\/\\/"}}}</script></html>' % (name, TOKEN, self.port())
        ).encode()
        self.answer(page, length=len(page), kind="text/html")


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a client that hangs up (cancel) is expected


server = Server(("127.0.0.1", 0), Handler)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
