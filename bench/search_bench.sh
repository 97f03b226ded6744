#!/usr/bin/env bash
# Whole-search benchmark: one search over ENGINES engines in the real main window
# (offscreen) against curl fetching the same result pages in parallel, same run,
# loopback only.
#
#   bench/search_bench.sh [BUILD_DIR] [RUNS]     (defaults: build 5)
#
# Needs the search_driver target (cmake --build BUILD_DIR --target search_driver), curl
# and GNU time (/usr/bin/time). A Python ThreadingHTTPServer on 127.0.0.1 serves one
# result page per engine (PAGE_KIB, default 1024 KiB, dense with anchors as engines
# write them; each engine's files are its own, so no result repeats across engines).
# Each run times `curl --parallel --parallel-max ENGINES` over the pages and then the
# driver's whole search; the table shows median wall times, the program's ratio to curl
# and the largest peak RSS. Target: program <= 2x curl.
# ENGINES=... (1..22) and PAGE_KIB=... override the defaults; DRIVER=... times another
# build of the driver (to compare two versions in one sitting).
set -euo pipefail

BUILD_DIR=${1:-build}
RUNS=${2:-5}
ENGINES=${ENGINES:-22}
PAGE_KIB=${PAGE_KIB:-1024}
PY=/usr/bin/python3
DRIVER=${DRIVER:-"$BUILD_DIR/bench/search_driver"}
[ -x "$DRIVER" ] || { echo "missing $DRIVER: build the search_driver target" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (Debian package 'time')" >&2; exit 2; }
command -v curl >/dev/null || { echo "missing curl" >&2; exit 2; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/searchbench.XXXXXX")
SERVER=
cleanup() {
  [ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

"$PY" - "$WORK/port" "$ENGINES" "$PAGE_KIB" <<'PYEOF' >"$WORK/server.log" 2>&1 &
import http.server, sys

def page(engine, size):
    # Blocks of about 750 bytes with eight anchors: a title link with tags in its text,
    # the media file and a mirror of it (a duplicate), a relative, escaped FTP or unwanted
    # WAV copy, and the usual lyrics, related, cover and sponsored links.
    out = ['<html><head><title>Results for blue moon</title></head><body>\n'
           '<div id="nav"><a href="/">Home</a> <a href="/help.html">Help</a></div>\n']
    length, n = len(out[0]), 0
    while length < size:
        site = n % 97
        block = (f'<div class="result"><h3><a href="http://www.site{site}.example/music/a{n}/" '
                 f'class="t">Blue Moon - <b>Artist {n}</b> (live)</a></h3>\n'
                 f'<p>3.2 MB, 128 kbps, 44.1 kHz stereo, {n} days old</p>\n'
                 f'<a href="http://files{site}.example/pub/e{engine}/blue_moon_{n}.mp3"><img src="/i/dl.gif"> '
                 f'Download</a> <a href="http://files{site}.example/pub/e{engine}/blue_moon_{n}.mp3">mirror</a>\n'
                 f'<a href="/lyrics?song=blue+moon&amp;id={n}">Lyrics</a> | '
                 f'<a href="/related?id={n}">Related</a> | '
                 f'<a href="http://www.site{site}.example/music/a{n}/cover.jpg">Cover</a>\n')
        if n % 3 == 0:
            block += f'<a href="/get/e{engine}/{n}/blue%20moon.mp3">Get it</a>\n'
        elif n % 3 == 1:
            block += f'<a href=ftp://ftp{site}.example/pub/e{engine}/Blue%20Moon%20{n}.mp3>FTP copy</a>\n'
        else:
            block += f'<a href="http://files.example/v/clip{n}.wav" target=_blank>Clip</a>\n'
        block += f'<a href="http://ads.example/click?c={n}&amp;t=blue+moon">Sponsored</a></div>\n'
        out.append(block)
        length += len(block)
        n += 1
    out.append('</body></html>\n')
    return ''.join(out).encode()

engines, size = int(sys.argv[2]), int(sys.argv[3]) * 1024
pages = {f'/page{k}': page(k, size) for k in range(engines)}

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def do_GET(self):
        body = pages.get(self.path.split('?', 1)[0])
        if body is None:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header('Content-Type', 'text/html')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass

# All requests arrive at once: the default listen backlog of 5 drops connections,
# which then wait a second for the retry.
http.server.ThreadingHTTPServer.request_queue_size = 128
http.server.ThreadingHTTPServer.daemon_threads = True
srv = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
open(sys.argv[1], 'w').write(str(srv.server_address[1]))
srv.serve_forever()
PYEOF
SERVER=$!
for _ in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.1; done
[ -s "$WORK/port" ] || { echo "server did not start" >&2; cat "$WORK/server.log" >&2; exit 1; }
PORT=$(cat "$WORK/port")

CURL_ARGS=(-s -S --no-progress-meter --fail --parallel --parallel-max "$ENGINES")
for k in $(seq 0 $((ENGINES - 1))); do
  CURL_ARGS+=(-o /dev/null "http://127.0.0.1:$PORT/page$k?q=blue+moon")
done

# timed CMD...: runs CMD under GNU time; prints "wall_seconds peak_kib" (the wall time
# from bash's clock: GNU time's has only 10 ms steps)
timed() {
  local t0=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$WORK/time" "$@" || return 1
  local t1=$EPOCHREALTIME
  echo "$("$PY" -c "print(f'{$t1 - $t0:.4f}')") $(tail -n1 "$WORK/time")"
}

echo "engines: $ENGINES, page: $PAGE_KIB KiB, $RUNS runs, loopback"
for i in $(seq "$RUNS"); do
  timed curl "${CURL_ARGS[@]}" >>"$WORK/curl" || { echo "curl failed" >&2; exit 1; }
  # search seconds, results, main-thread and process CPU seconds and page faults in the
  # search, then process seconds and peak KiB
  QT_QPA_PLATFORM=offscreen timed "$DRIVER" "$PORT" "$ENGINES" >"$WORK/time.out" 2>"$WORK/driver.log" \
    || { echo "search_driver failed" >&2; cat "$WORK/driver.log" >&2; exit 1; }
  # the driver's own line comes first, the timing last
  echo "$(head -n1 "$WORK/time.out") $(tail -n1 "$WORK/time.out")" >>"$WORK/program"
done

"$PY" - "$WORK" <<'PYEOF'
import statistics, sys
work = sys.argv[1]
rows = lambda name: [line.split() for line in open(f"{work}/{name}") if line.strip()]
curl, prog = rows("curl"), rows("program")
c = statistics.median(float(r[0]) for r in curl)
s = statistics.median(float(r[0]) for r in prog)
u = statistics.median(float(r[2]) for r in prog)
a = statistics.median(float(r[3]) for r in prog)
f = statistics.median(int(r[4]) for r in prog)
p = statistics.median(float(r[5]) for r in prog)
results = sorted({r[1] for r in prog})
crss = max(int(r[1]) for r in curl) / 1024
prss = max(int(r[6]) for r in prog) / 1024
print(f"{'':20} {'median s':>9} {'ratio':>6} {'peak RSS':>9}")
print(f"{'curl --parallel':20} {c:9.3f} {1:6.2f} {crss:7.1f}Mi")
print(f"{'program search':20} {s:9.3f} {s / c:6.2f}")
print(f"{'  main thread CPU':20} {u:9.3f} {u / c:6.2f}")
print(f"{'  all threads CPU':20} {a:9.3f} {a / c:6.2f}   ({f:.0f} page faults in the search)")
print(f"{'program process':20} {p:9.3f} {'':>6} {prss:7.1f}Mi   (start to exit, window shown 0.3 s first)")
print("  curl seconds:   ", " ".join(r[0] for r in curl))
print("  search seconds: ", " ".join(r[0] for r in prog))
print("  main CPU s:     ", " ".join(r[2] for r in prog))
print("  all CPU s:      ", " ".join(r[3] for r in prog))
print("  results:        ", " ".join(results))
print("target (search <= 2x curl):", "met" if s / c <= 2 else "NOT met")
PYEOF
