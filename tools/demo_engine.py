#!/usr/bin/python3
"""TuneTrawl demo engine: local search engines, the maker's search server and FTP servers
on 127.0.0.1, serving real media files, so that TuneTrawl! can be tried without the
internet.

HTTP (one port):
  /engine1?q=TEXT               Demo Engine One: classic upper-case result list
  /engine2/search?p=TEXT        Demo Engine Two: lower-case table, mostly FTP mirrors
  /letters/L/TEXT.html          Demo Letter Index (template /letters/_/|.html)
  /modern?query=TEXT            Demo Modern Results: written like a current result page
  /index.asp?T1=TEXT&V=2&KEY=1& the maker's search server (KEY: MP3, WAV, MID, ...;
                                H=1 instead of a key: the web sites view)
  /moved?q=, /gone?q=           an engine that moved (302) and one that is gone (404)
  /sites/NAME.html              the web sites the maker's server names
  /media/NAME                   the media files
FTP (three ports): anonymous (files under /pub), one login (listener:bluemoon, files in
its home directory), and a server that answers every login with
"421 Too many users - please try again later".

"blue moon" finds the most: several files of ten types. "greensleeves" finds a few;
any other text finds the demo tunes or a "no results" page.

The engine exits when the process it watches is gone (its parent, or --parent-pid).
"""

import argparse
import os
import signal
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, unquote, urlsplit

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import demo_media  # noqa: E402
from demo_pages import FTP_PASSWORD, FTP_USER, Pages  # noqa: E402

CONTENT_TYPES = {
    ".mp3": "audio/mpeg", ".mp2": "audio/mpeg", ".wav": "audio/x-wav",
    ".mid": "audio/midi", ".kar": "audio/midi", ".au": "audio/basic", ".snd": "audio/basic",
    ".voc": "audio/x-voc", ".mod": "audio/x-mod", ".avi": "video/x-msvideo",
    ".zip": "application/zip", ".gz": "application/gzip",
}


def default_cache_dir():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "tunetrawl-demo", "media")


def parse_args(argv):
    p = argparse.ArgumentParser(
        prog="demo_engine.py",
        description=__doc__.split("\n\n", 1)[0],
        epilog=__doc__.split("\n\n", 1)[1],
        formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--http-port", type=int, default=0, metavar="N",
                   help="port of the HTTP server (default 0: a free port)")
    p.add_argument("--ftp-port", type=int, default=0, metavar="N",
                   help="port of the anonymous FTP server (default: a free port)")
    p.add_argument("--ftp-user-port", type=int, default=0, metavar="N",
                   help="port of the FTP server with a login (default: a free port)")
    p.add_argument("--ftp-busy-port", type=int, default=0, metavar="N",
                   help="port of the always busy FTP server (default: a free port)")
    p.add_argument("--ports-file", metavar="PATH",
                   help="once every server listens, write NAME=VALUE lines here (HTTP_PORT, "
                        "FTP_PORT, FTP_USER_PORT, FTP_BUSY_PORT, FTP_USER, FTP_PASSWORD, "
                        "SERVER_HOST, MEDIA_DIR, PID); removed again on exit")
    p.add_argument("--cache-dir", metavar="DIR", default=default_cache_dir(),
                   help="where the media files are made on first start "
                        "(default: %(default)s)")
    p.add_argument("--parent-pid", type=int, metavar="PID",
                   help="exit when this process is gone (default: the parent process; "
                        "0: never)")
    p.add_argument("--page-delay", type=float, default=0.2, metavar="SECONDS",
                   help="pause between the four pieces of a result page, so the program "
                        "shows pages arriving (default %(default)s; 0: none)")
    p.add_argument("--rate", type=int, default=256, metavar="KIB",
                   help="speed limit of media downloads over HTTP and FTP in KiB/s, so "
                        "progress is visible (default %(default)s; 0: none)")
    p.add_argument("--make-media", action="store_true",
                   help="only make the media files, then exit")
    p.add_argument("--verbose", action="store_true", help="log every request")
    return p.parse_args(argv)


class Handler(BaseHTTPRequestHandler):
    server_version = "TuneTrawlDemo/1.0"
    protocol_version = "HTTP/1.1"

    # set on the class by serve()
    pages = None
    media_dir = ""
    page_delay = 0.0
    rate = 0
    verbose = False

    def log_message(self, fmt, *args):
        if self.verbose:
            sys.stderr.write("http: " + fmt % args + "\n")

    def do_HEAD(self):
        self.do_GET(head=True)

    def do_GET(self, head=False):
        url = urlsplit(self.path)
        query = parse_qs(url.query, keep_blank_values=True)
        path = url.path
        text = lambda key: query.get(key, [""])[0]  # noqa: E731

        if path.startswith("/media/"):
            return self.send_media(unquote(path[len("/media/"):]), head)
        if path == "/engine1":
            return self.send_page(self.pages.engine_one(text("q")), head)
        if path == "/engine2/search":
            return self.send_page(self.pages.engine_two(text("p")), head)
        if path.startswith("/letters/") and path.endswith(".html"):
            parts = path[len("/letters/"):-len(".html")].split("/", 1)
            if len(parts) == 2:
                terms = unquote(parts[1]).replace("+", " ")
                return self.send_page(self.pages.letter_index(unquote(parts[0]), terms), head)
        if path == "/modern":
            return self.send_page(self.pages.modern(text("query")), head)
        if path.lower() == "/index.asp":
            keys = [k for k, v in query.items() if k not in ("T1", "V", "H") and v == ["1"]]
            return self.send_page(
                self.pages.maker_server(text("T1"), keys, text("H") == "1"), head)
        if path.startswith("/sites/") and path.endswith(".html"):
            page = self.pages.site(path[len("/sites/"):-len(".html")])
            if page is not None:
                return self.send_page(page, head)
        if path == "/moved":
            return self.send_page(
                "<HTML><HEAD><TITLE>302 Moved Temporarily</TITLE></HEAD><BODY>\n"
                "<H1>302 Moved Temporarily</H1>\nThis engine now lives at "
                f'<A HREF="/engine1?{url.query}">Demo Engine One</A>.\n</BODY></HTML>\n',
                head, status=302, location=f"/engine1?{url.query}")
        if path == "/gone":
            return self.send_page(
                "<HTML><HEAD><TITLE>404 Object Not Found</TITLE></HEAD><BODY>\n"
                "<H1>404 Object Not Found</H1>\n</BODY></HTML>\n", head, status=404)
        if path in ("/", "/index.html"):
            return self.send_page(self.pages.home(), head)
        self.send_page("<HTML><BODY><H1>404 File Not Found</H1></BODY></HTML>\n", head,
                       status=404)

    def send_page(self, page, head, status=200, location=None):
        body = page.encode("utf-8")
        self.send_response(status, "Moved Temporarily" if status == 302 else None)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        if location:
            self.send_header("Location", location)
        self.end_headers()
        if head:
            return
        # In pieces, cut wherever they fall, as a slow network would deliver them.
        pieces = 4 if self.page_delay > 0 else 1
        step = -(-len(body) // pieces)
        for i in range(0, len(body), step):
            if i:
                time.sleep(self.page_delay)
            self.wfile.write(body[i:i + step])
            self.wfile.flush()

    def send_media(self, name, head):
        path = os.path.join(self.media_dir, name)
        if "/" in name or name.startswith(".") or not os.path.isfile(path):
            return self.send_page("<HTML><BODY><H1>404 File Not Found</H1></BODY></HTML>\n",
                                  head, status=404)
        size = os.path.getsize(path)
        ext = ".gz" if name.endswith(".gz") else os.path.splitext(name)[1].lower()
        self.send_response(200)
        self.send_header("Content-Type", CONTENT_TYPES.get(ext, "application/octet-stream"))
        self.send_header("Content-Length", str(size))
        self.end_headers()
        if head:
            return
        block = 16384
        with open(path, "rb") as f:
            while chunk := f.read(block):
                self.wfile.write(chunk)
                if self.rate:
                    time.sleep(len(chunk) / (self.rate * 1024))


def watch(pid, own_parent):
    """True while the watched process lives (a zombie counts as gone)."""
    if own_parent and os.getppid() != pid:
        return False
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return True


def write_ports(path, values):
    tmp = f"{path}.{os.getpid()}.tmp"
    with open(tmp, "w") as f:
        f.writelines(f"{k}={v}\n" for k, v in values.items())
    os.replace(tmp, path)


def remove_ports(path):
    """Removes the file unless a later start has written its own ports there."""
    try:
        with open(path) as f:
            if f"PID={os.getpid()}\n" in f.read():
                os.remove(path)
    except OSError:
        pass


def main(argv):
    args = parse_args(argv)
    parent = os.getppid() if args.parent_pid is None else args.parent_pid
    own_parent = parent == os.getppid()
    log = (lambda msg: print("demo engine:", msg, file=sys.stderr, flush=True))

    media_dir = demo_media.ensure_media(args.cache_dir, log)
    if args.make_media:
        print(media_dir)
        return 0

    from demo_ftp import FtpServers  # needs python3-pyftpdlib, which --make-media does not
    ftp = FtpServers(demo_media.media_root(args.cache_dir), media_dir,
                     (args.ftp_port, args.ftp_user_port, args.ftp_busy_port), args.rate * 1024,
                     args.verbose)
    httpd = ThreadingHTTPServer(("127.0.0.1", args.http_port), Handler)
    httpd.daemon_threads = True
    http_port = httpd.server_address[1]
    Handler.pages = Pages(http_port, *ftp.ports, media_dir)
    Handler.media_dir = media_dir
    Handler.page_delay = args.page_delay
    Handler.rate = args.rate
    Handler.verbose = args.verbose

    def stop(signum, frame):
        raise SystemExit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGHUP, stop)

    ftp.start()
    threading.Thread(target=httpd.serve_forever, name="http", daemon=True).start()
    values = {
        "HTTP_PORT": http_port, "FTP_PORT": ftp.ports[0], "FTP_USER_PORT": ftp.ports[1],
        "FTP_BUSY_PORT": ftp.ports[2], "FTP_USER": FTP_USER, "FTP_PASSWORD": FTP_PASSWORD,
        "SERVER_HOST": f"127.0.0.1:{http_port}", "MEDIA_DIR": media_dir, "PID": os.getpid(),
    }
    try:
        if args.ports_file:
            write_ports(args.ports_file, values)
        log(f"http://127.0.0.1:{http_port}/  FTP ports {ftp.ports[0]} (anonymous), "
            f"{ftp.ports[1]} ({FTP_USER}:{FTP_PASSWORD}), {ftp.ports[2]} (busy)")
        while parent == 0 or watch(parent, own_parent):
            time.sleep(0.25)
        log("the watched process is gone; stopping")
    except KeyboardInterrupt:
        pass
    finally:
        if args.ports_file:
            remove_ports(args.ports_file)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
