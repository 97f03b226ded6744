"""The pages of the demo engines: what each engine answers for a search text.

Every engine writes its anchors the way a real one of its kind would, so the program
meets the forms it must take (upper case, blanks around "=", no quotes, links beginning
with "/", FTP links with and without a login) and forms it must leave alone (two
blanks, attributes before the address, single quotes, anchors in scripts or comments).
"""

import html
import os
from dataclasses import dataclass
from urllib.parse import quote

FTP_USER = "listener"
FTP_PASSWORD = "bluemoon"
BUSY_REPLY = "421 Too many users - please try again later"


@dataclass(frozen=True)
class Site:
    slug: str
    name: str   # empty: the maker's server names no site
    blurb: str


SITES = {s.slug: s for s in (
    Site("blue-moon-fan-club", "Blue Moon Fan Club", "Recordings collected by the fans."),
    Site("moonlight-records", "Moonlight Records", "A small label of night music."),
    Site("night-owl-radio", "Night Owl Radio", "Late shows and live takes."),
    Site("early-music-archive", "Early Music Archive", "Old tunes, new recordings."),
    Site("demo-library", "TuneTrawl Demo Library", "Tunes every demo search can find."),
    Site("unsorted", "", "Files nobody has sorted yet."),
)}


@dataclass(frozen=True)
class Entry:
    name: str
    title: str
    site: str


@dataclass(frozen=True)
class Topic:
    words: tuple        # a search text with one of these words finds the topic
    entries: tuple

    def entry(self, name):
        return next(e for e in self.entries if e.name == name)


BLUE_MOON = Topic(("blue", "moon", "moonlight"), (
    Entry("blue_moon.mp3", "Blue Moon", "blue-moon-fan-club"),
    Entry("blue_moon.wav", "Blue Moon (WAV)", "blue-moon-fan-club"),
    Entry("blue_moon.mid", "Blue Moon - MIDI arrangement", "blue-moon-fan-club"),
    Entry("blue_moon.kar", "Blue Moon - karaoke", "blue-moon-fan-club"),
    Entry("blue_moon.au", "Blue Moon (AU)", "moonlight-records"),
    Entry("blue_moon.snd", "Blue Moon (SND)", "moonlight-records"),
    Entry("blue_moon.voc", "Blue Moon (VOC)", "moonlight-records"),
    Entry("blue_moon.mp2", "Blue Moon (MP2)", "moonlight-records"),
    Entry("blue_moon.mod", "Blue Moon - 4 channel MOD", "unsorted"),
    Entry("blue_moon.avi", "Blue Moon - video", "night-owl-radio"),
    Entry("blue_moon.zip", "Blue Moon - complete pack", "blue-moon-fan-club"),
    Entry("blue_moon.tar.gz", "Blue Moon - complete pack (tar)", "unsorted"),
    Entry("blue moon (live).mp3", "Blue Moon (live)", "night-owl-radio"),
    Entry("blue moon (live).wav", "Blue Moon (live, WAV)", "night-owl-radio"),
    Entry("blue_moon_acoustic.mp3", "Blue Moon (acoustic)", "moonlight-records"),
    Entry("blue_moon_acoustic.wav", "Blue Moon (acoustic, WAV)", "moonlight-records"),
    Entry("blue_moon_acoustic.au", "Blue Moon (acoustic, AU)", "moonlight-records"),
    Entry("moonlight_blues.mp3", "Moonlight Blues", "night-owl-radio"),
    Entry("moonlight_blues.mid", "Moonlight Blues (MIDI)", "night-owl-radio"),
    Entry("moonlight_blues.wav", "Moonlight Blues (WAV)", "night-owl-radio"),
))

GREENSLEEVES = Topic(("greensleeves", "green", "sleeves"), (
    Entry("greensleeves.mp3", "Greensleeves", "early-music-archive"),
    Entry("greensleeves.wav", "Greensleeves (WAV)", "early-music-archive"),
    Entry("greensleeves.mid", "Greensleeves (MIDI)", "early-music-archive"),
    Entry("greensleeves.kar", "Greensleeves - karaoke", "early-music-archive"),
    Entry("greensleeves.mod", "Greensleeves (MOD)", "unsorted"),
))

GENERIC = Topic((), (
    Entry("demo_tune.mp3", "Demo Tune", "demo-library"),
    Entry("demo_tune.wav", "Demo Tune (WAV)", "demo-library"),
    Entry("demo_tune.mid", "Demo Tune (MIDI)", "demo-library"),
))

TOPICS = (BLUE_MOON, GREENSLEEVES)

# The maker's server: media key -> the extensions it answers with.
MEDIA_KEYS = {
    "MP3": (".mp3",), "VQF": (".vqf",), "VOC": (".voc",), "MID": (".mid",),
    "WAV": (".wav",), "MOD": (".mod", ".xm", ".s3m"), "AU": (".au", ".snd"),
    "ASX": (".asx",), "RA": (".ra", ".rm", ".ram", ".rmm"), "MOV": (".mov", ".movie", ".qt"),
    "AVI": (".avi",), "KAR": (".kar",), "VIVO": (".viv",), "AAC": (".aac",),
    "MPEG": (".mp", ".mpg", ".mpeg"), "MP4": (".mp4",), "MP2": (".mp2",),
}
# "Compressed" sends no key.
COMPRESSED = (".gz", ".tar", ".sit", ".hqx", ".zip", ".rar", ".zoo", ".arc")

# Files the pages name but no server has.
MISSING = ("blue_moon_remix.mp3", "blue_moon_remix.wav")


def find_topic(text):
    words = text.lower().replace("+", " ").replace("_", " ").split()
    for topic in TOPICS:
        if any(w in topic.words for w in words):
            return topic
    return None


class Pages:
    """Builds pages for one running demo: its address and its FTP servers' ports."""

    def __init__(self, http_port, ftp_port, ftp_user_port, ftp_busy_port, media_dir):
        self.base = f"http://127.0.0.1:{http_port}"
        self.ftp_port = ftp_port
        self.ftp_user_port = ftp_user_port
        self.ftp_busy_port = ftp_busy_port
        self.media_dir = media_dir

    # ------------------------------------------------------------ addresses

    def href(self, where, name):
        q = quote(name, safe="()&")
        return {
            "http": f"{self.base}/media/{q}",
            "rel": f"/media/{q}",
            "ftp": f"ftp://127.0.0.1:{self.ftp_port}/pub/{q}",
            "ftp-user": f"ftp://{FTP_USER}:{FTP_PASSWORD}@127.0.0.1:{self.ftp_user_port}/{q}",
            "ftp-busy": f"ftp://127.0.0.1:{self.ftp_busy_port}/pub/{q}",
        }[where]

    def exists(self, name):
        return os.path.isfile(os.path.join(self.media_dir, name))

    def site_href(self, slug):
        return f"{self.base}/sites/{slug}.html"

    # ------------------------------------------------------------ anchor forms

    @staticmethod
    def anchor(form, href, text):
        return {
            # accepted by the program's scanner
            "upper": f'<A HREF="{href}">{text}</A>',
            "lower": f'<a href="{href}">{text}</a>',
            "spaced": f'<A HREF = "{href}" >{text}</A>',
            "unquoted": f"<A HREF={href}>{text}</A>",
            "target": f'<a href="{href}" target="_blank">{text}</a>',
            # left alone by it
            "two-blanks": f'<a  href="{href}">{text}</a>',
            "attr-first": f'<a class="song" href="{href}">{text}</a>',
            "single": f"<a href='{href}'>{text}</a>",
            "unquoted-target": f"<A HREF={href} TARGET=_top>{text}</A>",
        }[form]

    def rows(self, plan, topic):
        """plan: (form, where, file name, caption or None for the catalogue title)."""
        out = []
        for form, where, name, caption in plan:
            if name not in MISSING and not self.exists(name):
                continue
            text = caption if caption is not None else html.escape(topic.entry(name).title)
            out.append(self.anchor(form, self.href(where, name), text))
        return out

    # ------------------------------------------------------------ engine one

    def engine_one(self, text):
        """Classic upper-case result list."""
        topic = find_topic(text)
        shown = html.escape(text)
        head = (f"<HTML><HEAD><TITLE>Demo Engine One: {shown}</TITLE></HEAD>\n"
                f'<BODY BGCOLOR="#FFFFFF">\n<H2>Demo Engine One</H2>\n')
        if topic is BLUE_MOON:
            items = self.rows(_ONE_BLUE_MOON, topic)
            items.append(f'<A HREF="{self.site_href("blue-moon-fan-club")}">Blue Moon Fan Club '
                         "home page</A>")
            items.append(f'<A HREF="{self.href("http", "blue_moon.mp3")}?id=4">Blue Moon '
                         "(stream)</A>")
            items.append('<A HREF="blue_moon_demo.mp3">Blue Moon (demo, this folder)</A>')
            note = f"<P>{len(items)} results for <B>{shown}</B>:</P>\n"
        elif topic is None:
            items = self.rows(_generic_plan(GENERIC, ("upper", "lower", "spaced"),
                                            ("http", "rel", "ftp")), GENERIC)
            note = (f"<P>Nothing matches <B>{shown}</B>. "
                    "Demo tunes you can always fetch:</P>\n")
        else:
            items = self.rows(_generic_plan(topic, ("upper", "lower", "spaced", "unquoted"),
                                            ("http", "rel", "ftp", "ftp-user")), topic)
            note = f"<P>{len(items)} results for <B>{shown}</B>:</P>\n"
        body = "".join(f"<LI>\n{i}\n" for i in items)
        return (head + note + f"<OL>\n{body}</OL>\n"
                f'<P><A HREF="/engine1?q={quote(text)}&amp;page=2">Next &gt;&gt;</A></P>\n'
                "</BODY></HTML>\n")

    # ------------------------------------------------------------ engine two

    def engine_two(self, text):
        """Lower-case table, mostly FTP mirrors."""
        topic = find_topic(text)
        shown = html.escape(text)
        head = (f"<html>\n<head><title>Demo Engine Two - {shown}</title></head>\n"
                f"<body>\n<h1>Demo Engine Two</h1>\n")
        if topic is None:
            return (head + f"<p>Your search - <b>{shown}</b> - did not match any files.</p>\n"
                    "<p>Try <i>blue moon</i> or <i>greensleeves</i>.</p>\n</body>\n</html>\n")
        if topic is BLUE_MOON:
            items = self.rows(_TWO_BLUE_MOON, topic)
        else:
            items = self.rows(_generic_plan(topic, ("lower", "target"), ("ftp", "ftp-user",
                                                                         "http")), topic)
        table = "".join(f"<tr><td>{n + 1}.</td><td>{i}</td></tr>\n"
                        for n, i in enumerate(items))
        return (head + f"<p>Files for <b>{shown}</b>:</p>\n<table>\n{table}</table>\n"
                "</body>\n</html>\n")

    # ------------------------------------------------------------ letter index

    def letter_index(self, letter, text):
        """An index by first letter, found at an address like /letters/b/blue+moon.html."""
        topic = find_topic(text)
        shown = html.escape(text)
        head = (f"<HTML><HEAD><TITLE>Index {html.escape(letter.upper())}</TITLE></HEAD><BODY>\n"
                f"<H2>Tunes under {html.escape(letter.upper())}</H2>\n")
        if topic is None or not text.lower().startswith(letter.lower()):
            return head + f"<P>No tunes called <B>{shown}</B> here.</P>\n</BODY></HTML>\n"
        names = [e.name for e in topic.entries
                 if e.name.startswith(letter.lower()) and self.exists(e.name)][:6]
        items = self.rows([("upper", "rel", n, None) for n in names], topic)
        return head + "<BR>\n".join(items) + "\n</BODY></HTML>\n"

    # ------------------------------------------------------------ modern page

    def modern(self, text):
        """Written like a current result page: attributes before the address, single
        quotes, character references, scripts and comments that hold anchor-like text."""
        topic = find_topic(text)
        shown = html.escape(text)
        links = []
        if topic is BLUE_MOON:
            live = quote("blue moon (live).mp3", safe="()")
            links = [
                '<a class="result" data-rank="1" href="/media/blue_moon.mp3">Blue Moon</a>',
                f"<a rel='nofollow' href='{self.base}/media/moon_rock&amp;roll.mp3'>"
                "Moon Rock &amp; Roll</a>",
                "<a target=_blank href=/media/blue_moon.wav>Blue Moon <span>(WAV)</span></a>",
                f'<a\n  class="result"\n  href="/media/{live}">Blue Moon (live)</a>',
                f'<A\nHREF="{self.href("ftp", "blue_moon.mp2")}">Blue Moon (MP2, FTP)</A>',
                '<a href="/media/moonlight_blues.mp3">Moonlight Blues</a>',
            ]
        elif topic is not None:
            links = [f'<a class="result" href="/media/{quote(e.name)}">'
                     f"{html.escape(e.title)}</a>" for e in topic.entries if self.exists(e.name)]
        results = "\n".join(f'<li class="r">{a}</li>' for a in links)
        # Anchor-like text a browser never follows, in the places real pages have it.
        decoys = ("<script>\n  var template = '<a href=\"/media/script_decoy.mp3\">"
                  "not a result</a>';\n</script>\n"
                  '<!-- <a href="/media/comment_decoy.mp3">an old result, commented out</a> -->\n',
                  '<textarea hidden><a href="/media/textarea_decoy.mp3">text, not a link</a>'
                  "</textarea>\n")
        if not links:
            results = f'<li class="none">No results for &ldquo;{shown}&rdquo;.</li>'
            decoys = ("", "")
        return f"""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{shown} &ndash; Demo Modern Results</title>
<style>
  .r a {{ color: #1a0dab; text-decoration: none }}
  a[href$=".mp3"]::after {{ content: " \\266A" }}
</style>
<script>
  window.dataLayer = window.dataLayer || [];
</script>
</head>
<body>
{decoys[0]}<header><h1>Demo Modern Results</h1></header>
<main>
<ol class="results">
{results}
</ol>
{decoys[1]}</main>
</body>
</html>
"""

    # ------------------------------------------------------------ the maker's server

    def maker_server(self, text, keys, sites_view):
        """Answers /index.asp: media anchors each followed by the "@@@" anchor of the site
        it was found on, or in the web-sites view the sites alone."""
        topic = find_topic(text) or GENERIC
        head = "<HTML><BODY>\n"
        if sites_view:
            slugs = list(dict.fromkeys(e.site for e in topic.entries))
            lines = []
            for slug in slugs:
                count = sum(1 for e in topic.entries if e.site == slug)
                lines.append(self._site_anchor(slug, f"{count} files"))
            return head + "<BR>\n".join(lines) + "\n</BODY></HTML>\n"
        wanted = set()
        for key in keys:
            wanted.update(MEDIA_KEYS.get(key, ()))
        if not keys:
            wanted.update(COMPRESSED)
        hosts = ("http", "ftp", "http", "ftp-user")
        lines, n = [], 0
        for e in topic.entries:
            if not any(e.name.lower().endswith(x) for x in wanted) or not self.exists(e.name):
                continue
            href = self.href(hosts[n % len(hosts)], e.name)
            n += 1
            lines.append(f'<A HREF="{href}">{html.escape(e.title)}</A>')
            lines.append(self._site_anchor(e.site, ""))
        if not lines:
            return head + "<P>No files of this type.</P>\n</BODY></HTML>\n"
        return head + "<BR>\n".join(lines) + "\n</BODY></HTML>\n"

    def _site_anchor(self, slug, extra):
        site = SITES[slug]
        return f'<A HREF="{self.site_href(slug)}@@@{extra}">{html.escape(site.name)}@@@{extra}</A>'

    # ------------------------------------------------------------ web sites

    def site(self, slug):
        site = SITES.get(slug)
        if site is None:
            return None
        entries = [e for t in (*TOPICS, GENERIC) for e in t.entries
                   if e.site == slug and self.exists(e.name)]
        items = "".join(f'<li><a href="{self.href("http", e.name)}">{html.escape(e.title)}'
                        "</a></li>\n" for e in entries)
        name = html.escape(site.name or "Unsorted files")
        return (f"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>{name}</title>"
                f"</head>\n<body><h1>{name}</h1>\n<p>{html.escape(site.blurb)}</p>\n"
                f"<ul>\n{items}</ul>\n</body></html>\n")

    def home(self):
        return f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>TuneTrawl demo engine</title></head>
<body><h1>TuneTrawl demo engine</h1>
<p>Local search engines and file servers for trying TuneTrawl! without the internet.
Search for <i>blue moon</i>, <i>greensleeves</i> or anything else.</p>
<ul>
<li><a href="/engine1?q=blue+moon">Demo Engine One</a></li>
<li><a href="/engine2/search?p=blue+moon">Demo Engine Two</a></li>
<li><a href="/letters/b/blue+moon.html">Demo Letter Index</a></li>
<li><a href="/modern?query=blue+moon">Demo Modern Results</a></li>
<li><a href="/index.asp?T1=blue+moon&amp;V=2&amp;MP3=1&amp;">the maker's search server</a></li>
<li>FTP: ftp://127.0.0.1:{self.ftp_port}/pub/ (anonymous),
ftp://{FTP_USER}:{FTP_PASSWORD}@127.0.0.1:{self.ftp_user_port}/ (with a login),
ftp://127.0.0.1:{self.ftp_busy_port}/ (always busy)</li>
</ul></body></html>
"""


def _generic_plan(topic, forms, hosts):
    return [(forms[n % len(forms)], hosts[n % len(hosts)], e.name, None)
            for n, e in enumerate(topic.entries)]


# The "blue moon" pages, written out: (form, host, file, caption or None).
_ONE_BLUE_MOON = [
    ("upper", "http", "blue_moon.mp3", None),
    ("lower", "rel", "blue_moon.wav", None),
    ("spaced", "http", "blue_moon.mid", None),
    ("unquoted", "http", "blue_moon.kar", None),
    ("upper", "ftp", "blue_moon.mp3", "Blue Moon (FTP mirror)"),
    ("upper", "ftp-user", "blue_moon.snd", "Blue Moon (members' FTP)"),
    ("upper", "ftp-busy", "blue_moon.mp2", "Blue Moon (popular mirror)"),
    ("upper", "http", "blue moon (live).mp3", None),
    ("lower", "rel", "blue_moon_acoustic.mp3", "<B>Blue Moon</B> <I>acoustic</I>"),
    ("target", "http", "blue_moon.mp3", "Blue Moon (same file again)"),
    ("upper", "http", "moonlight_blues.mp3", None),
    ("lower", "http", "moonlight_blues.mid", None),
    ("two-blanks", "http", "blue_moon.voc", None),
    ("unquoted-target", "http", "blue_moon.au", None),
]

_TWO_BLUE_MOON = [
    ("lower", "ftp-user", "blue_moon.au", None),
    ("lower", "ftp", "blue moon (live).wav", None),
    ("target", "ftp", "blue_moon.voc", None),
    ("lower", "ftp-busy", "blue_moon.mid", "Blue Moon (MIDI, busy mirror)"),
    ("lower", "ftp", MISSING[0], "Blue Moon (club remix)"),
    ("lower", "rel", "blue_moon.mod", None),
    ("upper", "http", "blue_moon.avi", None),
    ("lower", "http", "blue_moon.zip", None),
    ("lower", "http", "blue_moon.tar.gz", None),
    ("lower", "rel", "blue_moon_acoustic.wav", None),
    ("lower", "ftp-user", "blue_moon_acoustic.au", None),
    ("lower", "http", MISSING[1], "Blue Moon (club remix, WAV)"),
    ("lower", "ftp", "moonlight_blues.wav", None),
    ("attr-first", "http", "blue_moon_acoustic.mp3", None),
    ("single", "http", "blue moon (live).mp3", None),
]
