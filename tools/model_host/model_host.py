"""A local stand-in of the model download host, for tests and first runs. Serves GET and HEAD for
"/model/<relative model path>" from the given folders (the first that holds the file wins); HEAD and GET
answer 200 with Content-Length, anything else 404.

  /usr/bin/python3 tools/model_host/model_host.py --root .deps/models --root .deps/contract_models [--port N]

It prints "model host listening on http://127.0.0.1:<port>" once it accepts connections (port 0, the
default, picks a free one). --cut-short <relative path> sends half of that file's body after announcing
all of it, then drops the connection, like a transfer interrupted half-way. --slow <relative path> sends that
file in small pieces spread over --slow-seconds (4 by default), like a large model on a slow line, so that a
download stays in progress long enough to be watched."""

import argparse
import os
import shutil
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PREFIX = "/model/"
CHUNK = 64 * 1024
SLOW_PIECES = 40


def find_file(roots, request_path):
    path = request_path.split("?", 1)[0]
    if not path.startswith(PREFIX):
        return None
    relative = path[len(PREFIX):]
    parts = relative.split("/")
    if not relative or any(part in ("", ".", "..") for part in parts):
        return None
    for root in roots:
        candidate = os.path.join(root, *parts)
        if os.path.isfile(candidate):
            return relative, candidate
    return None


def send_slowly(body, size, out, seconds):
    piece = max(1, -(-size // SLOW_PIECES))
    while True:
        data = body.read(piece)
        if not data:
            return
        out.write(data)
        out.flush()
        time.sleep(seconds / SLOW_PIECES)


def make_handler(roots, cut_short, slow, slow_seconds):
    class ModelHostHandler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def answer_headers(self):
            found = find_file(roots, self.path)
            if found is None:
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return None
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(os.path.getsize(found[1])))
            self.end_headers()
            return found

        def do_HEAD(self):
            self.answer_headers()

        def do_GET(self):
            found = self.answer_headers()
            if found is None:
                return
            relative, file_path = found
            with open(file_path, "rb") as body:
                if relative in cut_short:
                    self.wfile.write(body.read(os.path.getsize(file_path) // 2))
                    self.wfile.flush()
                    self.close_connection = True
                    return
                if relative in slow:
                    send_slowly(body, os.path.getsize(file_path), self.wfile, slow_seconds)
                    return
                shutil.copyfileobj(body, self.wfile, CHUNK)

        def log_message(self, format, *args):
            pass  # quiet: tests read stdout for the address line only

    return ModelHostHandler


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", action="append", required=True, help="a folder of model files by relative path")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--cut-short", action="append", default=[], metavar="RELATIVE_PATH")
    parser.add_argument("--slow", action="append", default=[], metavar="RELATIVE_PATH")
    parser.add_argument("--slow-seconds", type=float, default=4.0)
    args = parser.parse_args()
    roots = [os.path.abspath(root) for root in args.root]
    server = ThreadingHTTPServer((args.bind, args.port), make_handler(roots, set(args.cut_short), set(args.slow), args.slow_seconds))
    server.daemon_threads = True
    print(f"model host listening on http://{args.bind}:{server.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
