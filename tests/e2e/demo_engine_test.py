#!/usr/bin/python3
"""The demo engine on free ports: its pages give the program media anchors, the maker's
server answers with "@@@" web-site anchors, the media files are real over HTTP and FTP,
the busy server sounds busy, and the engine stops when its parent is gone.

Usage: demo_engine_test.py [--cache-dir DIR] [unittest arguments]
"""

import ftplib
import html.parser
import io
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ENGINE = os.path.join(ROOT, "tools", "demo_engine.py")
CACHE_DIR = None

MEDIA_EXTENSIONS = (".mp3", ".mp2", ".wav", ".mid", ".kar", ".au", ".snd", ".voc", ".mod",
                    ".avi", ".zip", ".gz")
# Leading bytes of each type (offset, bytes).
MAGIC = {
    ".wav": [(0, b"RIFF"), (8, b"WAVE")], ".avi": [(0, b"RIFF"), (8, b"AVI ")],
    ".mid": [(0, b"MThd")], ".kar": [(0, b"MThd")], ".au": [(0, b".snd")],
    ".snd": [(0, b".snd")], ".voc": [(0, b"Creative Voice File\x1a")],
    ".mod": [(1080, b"M.K.")], ".zip": [(0, b"PK\x03\x04")], ".gz": [(0, b"\x1f\x8b")],
}


def has_magic(name, data):
    ext = ".gz" if name.endswith(".gz") else os.path.splitext(name)[1].lower()
    if ext in (".mp3", ".mp2"):  # an ID3 tag or an MPEG audio frame sync
        return data[:3] == b"ID3" or (data[0] == 0xFF and data[1] & 0xE0 == 0xE0)
    return all(data[o:o + len(m)] == m for o, m in MAGIC[ext])


def literal_anchors(page):
    """Addresses as the program's scanner cuts them: "A HREF" with one blank, blanks and
    double quotes after the "=" dropped, the address up to the ">", trailing blanks and
    quotes dropped, cut at a remaining double quote."""
    out = []
    for m in re.finditer(r"a href", page, re.IGNORECASE):
        rest = page[m.end():]
        if "=" not in rest or ">" not in rest:
            continue
        rest = rest[rest.index("=") + 1:].lstrip(' "')
        address = rest[:rest.index(">")].rstrip(' "').split('"')[0]
        out.append(address)
    return out


class BrowserAnchors(html.parser.HTMLParser):
    """href values a browser would follow (scripts, styles and comments hold none)."""

    def __init__(self):
        super().__init__()
        self.links, self.in_textarea = [], False

    def handle_starttag(self, tag, attrs):
        if tag == "textarea":
            self.in_textarea = True
        elif tag == "a" and not self.in_textarea:
            self.links += [v for k, v in attrs if k == "href"]

    def handle_endtag(self, tag):
        if tag == "textarea":
            self.in_textarea = False


def is_media(link):
    return link.lower().endswith(MEDIA_EXTENSIONS)


def start_engine(ports_file, parent_wrapper=False):
    args = [sys.executable, ENGINE, "--ports-file", ports_file, "--page-delay", "0",
            "--rate", "0"]
    if CACHE_DIR:
        args += ["--cache-dir", CACHE_DIR]
    if parent_wrapper:  # a parent of its own that the test can kill
        args = [sys.executable, "-c",
                "import subprocess, sys, time; subprocess.Popen(sys.argv[1:]); time.sleep(120)",
                *args]
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL)
    deadline = time.monotonic() + 90  # the first start makes the media files
    while time.monotonic() < deadline:
        if os.path.exists(ports_file):
            with open(ports_file) as f:
                return proc, dict(line.rstrip("\n").split("=", 1) for line in f)
        if proc.poll() is not None:
            raise RuntimeError("the demo engine exited at start")
        time.sleep(0.05)
    proc.kill()
    raise RuntimeError("the demo engine did not write its ports")


class DemoEngineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.proc, cls.ports = start_engine(os.path.join(cls.tmp.name, "ports"))
        cls.base = f"http://127.0.0.1:{cls.ports['HTTP_PORT']}"

    @classmethod
    def tearDownClass(cls):
        cls.proc.terminate()
        cls.proc.wait(10)
        cls.tmp.cleanup()

    def get(self, path):
        with urllib.request.urlopen(self.base + path, timeout=10) as r:
            return r.read()

    def ftp(self, port):
        f = ftplib.FTP()
        f.connect("127.0.0.1", int(self.ports[port]), timeout=10)
        return f

    def test_blue_moon_pages_give_the_scanner_http_and_ftp_media_links(self):
        links = []
        for path in ("/engine1?q=blue+moon", "/engine2/search?p=blue+moon",
                     "/letters/b/blue+moon.html"):
            with self.subTest(path=path):
                found = [a for a in literal_anchors(self.get(path).decode()) if is_media(a)]
                self.assertGreaterEqual(len(found), 5)
                links += found
        self.assertTrue(any(a.startswith("http://127.0.0.1") for a in links))
        self.assertTrue(any(a.startswith("/media/") for a in links))
        self.assertTrue(any(a.startswith("ftp://127.0.0.1") for a in links))
        self.assertTrue(any(a.startswith(f"ftp://{self.ports['FTP_USER']}:") for a in links))
        self.assertTrue(any(f":{self.ports['FTP_BUSY_PORT']}/" in a for a in links))
        self.assertGreaterEqual(len({os.path.splitext(a)[1] for a in links}), 8)

    def test_modern_page_hides_its_results_from_the_literal_scanner(self):
        page = self.get("/modern?query=blue+moon").decode()
        parser = BrowserAnchors()
        parser.feed(page)
        real = [a for a in parser.links if is_media(a)]
        literal = [a for a in literal_anchors(page) if is_media(a)]
        self.assertGreaterEqual(len(real), 5)
        self.assertFalse(any("decoy" in a for a in real))
        self.assertTrue(any("decoy" in a for a in literal))
        self.assertGreater(len(set(real) - set(literal)), 3)

    def test_unknown_text_gets_a_page(self):
        generic = literal_anchors(self.get("/engine1?q=no+such+tune").decode())
        self.assertTrue(any("demo_tune" in a for a in generic))
        self.assertIn("did not match", self.get("/engine2/search?p=no+such+tune").decode())

    def test_maker_server_pairs_each_file_with_its_site(self):
        anchors = re.findall(r'<A HREF="([^"]*)">([^<]*)</A>',
                             self.get("/index.asp?T1=blue+moon&V=2&MP3=1&").decode())
        self.assertGreaterEqual(len(anchors), 4)
        for (link, _), (site, caption) in zip(anchors[::2], anchors[1::2]):
            self.assertTrue(link.endswith(".mp3"), link)
            self.assertIn("@@@", caption)
            self.assertIn("@@@", site)

        sites = re.findall(r'<A HREF="([^"]*)">([^<]*)</A>',
                           self.get("/index.asp?T1=blue+moon&V=2&H=1").decode())
        self.assertGreaterEqual(len(sites), 2)
        self.assertTrue(all("@@@" in caption for _, caption in sites))
        self.assertTrue(any(caption.startswith("@@@") for _, caption in sites))
        site = sites[0][0].split("@@@")[0]
        self.assertIn(b"<a href", self.get(site[len(self.base):]))

    def test_every_media_file_is_served_over_http(self):
        names = sorted(os.listdir(self.ports["MEDIA_DIR"]))
        self.assertGreaterEqual(len(names), 20)
        for name in names:
            with self.subTest(name=name):
                data = self.get("/media/" + urllib.request.quote(name))
                self.assertGreater(len(data), 5000)
                self.assertTrue(has_magic(name, data))
        with self.assertRaises(urllib.error.HTTPError):
            self.get("/media/..%2f..%2fdemo_engine.py")

    def test_ftp_anonymous_and_login(self):
        for port, user, password, path in (
                ("FTP_PORT", "anonymous", "guest@", "/pub/blue moon (live).wav"),
                ("FTP_USER_PORT", self.ports["FTP_USER"], self.ports["FTP_PASSWORD"],
                 "blue_moon.au")):
            with self.subTest(port=port):
                f = self.ftp(port)
                f.login(user, password)
                data = io.BytesIO()
                f.retrbinary("RETR " + path, data.write)
                f.quit()
                self.assertGreater(len(data.getvalue()), 5000)
                self.assertTrue(has_magic(path, data.getvalue()))
        f = self.ftp("FTP_USER_PORT")
        with self.assertRaises(ftplib.error_perm):
            f.login()
        f.close()

    def test_busy_server_refuses_with_a_busy_reply(self):
        f = self.ftp("FTP_BUSY_PORT")
        with self.assertRaises(ftplib.error_temp) as refused:
            f.login()
        f.close()
        self.assertIn("Too many users - please try again later", str(refused.exception))


class ParentTest(unittest.TestCase):
    def test_engine_exits_when_its_parent_is_killed(self):
        with tempfile.TemporaryDirectory() as tmp:
            parent, ports = start_engine(os.path.join(tmp, "ports"), parent_wrapper=True)
            port = int(ports["HTTP_PORT"])
            socket.create_connection(("127.0.0.1", port), timeout=5).close()
            parent.send_signal(signal.SIGKILL)
            parent.wait()
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                try:
                    socket.create_connection(("127.0.0.1", port), timeout=1).close()
                except OSError:
                    break
                time.sleep(0.1)
            else:
                os.kill(int(ports["PID"]), signal.SIGKILL)
                self.fail("the engine still listens after its parent was killed")


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--cache-dir":
        CACHE_DIR = sys.argv[2]
        del sys.argv[1:3]
    unittest.main(verbosity=2)
