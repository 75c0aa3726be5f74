#!/usr/bin/python3
"""A local stand-in of an OpenAI-compatible image service for first runs and tests.

Answers POST .../images/edits (multipart: model, prompt, optional size and quality, files "image[]" and an
optional "mask") with {"data": [{"b64_json": PNG}]}, a PNG of the uploaded patch's pixel size, and POST
.../chat/completions (JSON) with a chat completion whose text holds the uploaded patch as a Markdown data
URL. Any path prefix before those two endings is accepted, so a base URL such as http://HOST:PORT/v1 works.

Prints "ai image stand-in listening on http://HOST:PORT" as its first line. With --test-control, tests can
script the next answers of an endpoint ("images/edits" or "chat/completions") through /__control/:
{"status", "json"} or {"status", "raw"} (an answer of their own), {"drop": true} (the connection is closed
in the middle of the answer), {"shape": "data"|"chat_text"|"chat_parts"|"candidates"|"no_image"} (a 200 answer of
that shape with the image), and read every request received: method, path, host, headers (lower-case),
the multipart parts in order (name, filename, contentType, size, text of text fields) or the JSON body.
"""

import argparse
import base64
import json
import struct
import sys
import threading
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ENDPOINTS = ("images/edits", "chat/completions")


def png_of_size(width, height):
    """A grey PNG of the given size, written with zlib."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    row = b"\x00" + b"\x80\x80\x80" * width
    raw = zlib.compress(row * height, 6)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", raw) + chunk(b"IEND", b"")


def jpeg_size(data):
    """Width and height from a JPEG's frame header, or None."""
    if len(data) < 4 or data[:2] != b"\xff\xd8":
        return None
    offset = 2
    while offset + 9 < len(data):
        if data[offset] != 0xFF:
            offset += 1
            continue
        marker = data[offset + 1]
        if marker in (0xD9, 0xDA):
            return None
        length = struct.unpack(">H", data[offset + 2:offset + 4])[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            height, width = struct.unpack(">HH", data[offset + 5:offset + 9])
            return (width, height) if width and height else None
        offset += length + 2
    return None


def parse_multipart(body, content_type):
    """The parts of a multipart/form-data body, in order."""
    boundary = None
    for item in content_type.split(";"):
        item = item.strip()
        if item.startswith("boundary="):
            boundary = item[len("boundary="):].strip('"')
    if not boundary:
        return []
    parts = []
    for chunk in body.split(b"--" + boundary.encode())[1:]:
        if chunk.startswith(b"--"):
            break
        chunk = chunk[2:] if chunk.startswith(b"\r\n") else chunk
        head, _, content = chunk.partition(b"\r\n\r\n")
        if content.endswith(b"\r\n"):
            content = content[:-2]
        part = {"name": None, "filename": None, "contentType": None, "size": len(content), "data": content}
        for line in head.decode("utf-8", "replace").split("\r\n"):
            key, _, value = line.partition(":")
            if key.lower() == "content-disposition":
                for item in value.split(";"):
                    name, _, quoted = item.strip().partition("=")
                    if name in ("name", "filename"):
                        part[name] = quoted.strip('"')
            elif key.lower() == "content-type":
                part["contentType"] = value.strip()
        parts.append(part)
    return parts


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.scripts = {}
        self.requests = []

    def next_answer(self, endpoint):
        with self.lock:
            queue = self.scripts.get(endpoint, [])
            return queue.pop(0) if queue else None


STATE = State()


def data_url(data, media_type):
    return "data:%s;base64,%s" % (media_type, base64.b64encode(data).decode())


def shaped_answer(shape, image):
    encoded = base64.b64encode(image).decode()
    if shape == "data":
        return {"data": [{"b64_json": encoded}]}
    if shape == "chat_parts":
        return {"choices": [{"message": {"content": [
            {"type": "image_url", "image_url": {"url": "https://example.invalid/image.png"}},
            {"type": "image_url", "image_url": {"url": data_url(image, "image/png")}}]}}]}
    if shape == "candidates":
        return {"candidates": [{"content": {"parts": [{"inline_data": {"mime_type": "image/png", "data": encoded}}]}}]}
    if shape == "no_image":
        return {"choices": [{"message": {"content": "I cannot edit images."}}]}
    return {"choices": [{"message": {"content": "![image](%s)" % data_url(image, "image/png")}}]}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    test_control = False

    def log_message(self, *args):
        pass

    def send_json(self, status, value):
        self.send_raw(status, json.dumps(value).encode(), "application/json")

    def send_raw(self, status, body, content_type="text/plain; charset=utf-8"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def do_GET(self):
        if self.test_control and self.path == "/__control/requests":
            with STATE.lock:
                self.send_json(200, STATE.requests)
            return
        self.send_json(404, {"error": {"message": "not found"}})

    def do_POST(self):
        body = self.read_body()
        if self.test_control and self.path.startswith("/__control/"):
            self.control(self.path[len("/__control/"):], body)
            return
        endpoint = next((e for e in ENDPOINTS if self.path.rstrip("/").endswith("/" + e)), None)
        if endpoint is None:
            self.send_json(404, {"error": {"message": "unknown endpoint " + self.path}})
            return
        record, image = self.record(endpoint, body)
        with STATE.lock:
            STATE.requests.append(record)
        self.answer(endpoint, STATE.next_answer(endpoint) or {}, image)

    def record(self, endpoint, body):
        record = {"method": "POST", "path": self.path, "host": self.headers.get("Host", ""),
                  "headers": {k.lower(): v for k, v in self.headers.items()}, "endpoint": endpoint}
        content_type = self.headers.get("Content-Type", "")
        record["contentType"] = content_type
        if endpoint == "images/edits":
            parts = parse_multipart(body, content_type)
            record["parts"] = [{key: part[key] for key in ("name", "filename", "contentType", "size")} for part in parts]
            for shown, part in zip(record["parts"], parts):
                if part["filename"] is None:
                    shown["text"] = part["data"].decode("utf-8", "replace")
            patch = next((p["data"] for p in parts if p["name"] == "image[]"), b"")
            width, height = jpeg_size(patch) or (1, 1)
            return record, png_of_size(width, height)
        try:
            document = json.loads(body)
        except ValueError:
            document = None
        record["json"] = document
        record["bodySize"] = len(body)
        patch = b""
        try:
            url = document["messages"][0]["content"][1]["image_url"]["url"]
            patch = base64.b64decode(url.partition(",")[2])
        except (KeyError, IndexError, TypeError, ValueError):
            pass
        return record, patch or png_of_size(1, 1)

    def answer(self, endpoint, scripted, image):
        if scripted.get("drop"):
            # The answer starts, then the connection goes: a client cannot take it for an unanswered
            # request and send it again on its own.
            self.close_connection = True
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n{")
            self.wfile.flush()
            self.connection.shutdown(2)
            return
        if "status" in scripted:
            if "json" in scripted:
                self.send_json(scripted["status"], scripted["json"])
            else:
                self.send_raw(scripted["status"], scripted.get("raw", "").encode())
            return
        default_shape = "data" if endpoint == "images/edits" else "chat_text"
        self.send_json(200, shaped_answer(scripted.get("shape", default_shape), image))

    def control(self, command, body):
        if command == "reset":
            with STATE.lock:
                STATE.scripts.clear()
                STATE.requests.clear()
            self.send_json(200, {})
        elif command == "script":
            script = json.loads(body)
            with STATE.lock:
                STATE.scripts.setdefault(script["endpoint"], []).extend(script["answers"])
            self.send_json(200, {})
        else:
            self.send_json(404, {"error": "unknown control " + command})


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (loopback by default)")
    parser.add_argument("--port", type=int, default=0, help="port to listen on; 0 picks a free one")
    parser.add_argument("--test-control", action="store_true", help="enable /__control/ for tests")
    args = parser.parse_args()
    Handler.test_control = args.test_control
    server = ThreadingHTTPServer((args.host, args.port), Handler)
    server.daemon_threads = True
    host, port = server.server_address[:2]
    print("ai image stand-in listening on http://%s:%d" % (host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
