#!/usr/bin/env python3
"""Stand-in for the object store: serves per-bucket folders in the
virtual-host form, http://BUCKET.SUFFIX:PORT/KEY -> ROOT/BUCKET/KEY.

Listens on 127.0.0.1 only. With --port 0 a free port is chosen; --port-file
receives it once the server accepts connections.

An object KEY may have a sidecar file KEY.behaviour that makes its delivery
fail the way real networks do, for tests:
  truncate  announce the full length, send half, close the connection
  stall     send the headers and half the object, then send nothing more
            (until the client goes away, at most --stall-seconds)
  silent    accept the request and never answer (until the client goes
            away, at most --stall-seconds), as a dead proxy does
  trickle   send the answer, headers included, one byte every
            --trickle-seconds (until the client goes away)
"""

import argparse
import http.server
import os
import sys
import time
from pathlib import Path


class StoreHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "ObjectStoreStandIn/1.0"

    def log_message(self, fmt, *args):
        if not self.server.quiet:
            sys.stderr.write("objectstore: %s\n" % (fmt % args))

    def bucket(self):
        host = (self.headers.get("Host") or "").rsplit(":", 1)[0].lower()
        suffix = "." + self.server.suffix
        if not host.endswith(suffix) or len(host) == len(suffix):
            return None
        name = host[: -len(suffix)]
        if "/" in name or name in (".", "..") or name.startswith("."):
            return None
        return name

    def object_path(self):
        bucket = self.bucket()
        if bucket is None:
            return None, "NoSuchBucket"
        key = self.path.split("?", 1)[0].split("#", 1)[0].lstrip("/")
        root = (self.server.root / bucket).resolve()
        if not root.is_dir():
            return None, "NoSuchBucket"
        path = (root / key).resolve()
        if root not in path.parents or not path.is_file() or path.suffix == ".behaviour":
            return None, "NoSuchKey"
        return path, None

    def send_error_document(self, code):
        body = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>%s</Code>"
                "<Message>The specified %s does not exist.</Message></Error>\n"
                % (code, "bucket" if code == "NoSuchBucket" else "key")).encode()
        self.send_response(404)
        self.send_header("Content-Type", "application/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        path, error = self.object_path()
        if path is None:
            self.send_error_document(error)
            return

        data = path.read_bytes()
        behaviour_file = path.with_name(path.name + ".behaviour")
        behaviour = behaviour_file.read_text().strip() if behaviour_file.is_file() else ""

        if behaviour == "silent":
            self.wait_for_client_to_leave(self.server.stall_seconds)
            return

        if behaviour == "trickle":
            self.trickle(data)
            return

        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command == "HEAD":
            return

        if behaviour == "truncate":
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return

        if behaviour == "stall":
            self.wfile.write(data[: max(1, len(data) // 2)])
            self.wfile.flush()
            self.wait_for_client_to_leave(self.server.stall_seconds)
            return

        self.wfile.write(data)

    def wait_for_client_to_leave(self, seconds):
        """Sends nothing until the client closes its end or the time is up;
        True when the client left."""
        self.close_connection = True
        self.connection.settimeout(0.2)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                if self.connection.recv(1) == b"":
                    return True
            except OSError as e:
                if not isinstance(e, TimeoutError) and "timed out" not in str(e):
                    return True
        return False

    def trickle(self, data):
        answer = ("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                  "Content-Length: %d\r\n\r\n" % len(data)).encode() + data
        for i in range(len(answer)):
            try:
                self.connection.sendall(answer[i : i + 1])
            except OSError:
                break
            if self.wait_for_client_to_leave(self.server.trickle_seconds):
                break
        self.close_connection = True


class StoreServer(http.server.ThreadingHTTPServer):
    daemon_threads = True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", required=True, help="folder holding one folder per bucket")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--suffix", default="localhost", help="host name under which buckets are served")
    parser.add_argument("--port-file", help="file that receives the port once the store listens")
    parser.add_argument("--stall-seconds", type=float, default=120.0)
    parser.add_argument("--trickle-seconds", type=float, default=60.0)
    parser.add_argument("--quiet", action="store_true")
    args = parser.parse_args()

    server = StoreServer(("127.0.0.1", args.port), StoreHandler)
    server.root = Path(args.root).resolve()
    server.suffix = args.suffix.lower().lstrip(".")
    server.stall_seconds = args.stall_seconds
    server.trickle_seconds = args.trickle_seconds
    server.quiet = args.quiet

    port = server.server_address[1]
    if args.port_file:
        temp = args.port_file + ".tmp"
        with open(temp, "w") as f:
            f.write("%d\n" % port)
        os.replace(temp, args.port_file)
    if not args.quiet:
        sys.stderr.write("objectstore: serving %s at http://<bucket>.%s:%d/\n" % (server.root, server.suffix, port))

    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
