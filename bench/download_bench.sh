#!/usr/bin/env bash
# Download benchmark: the program's HTTP and FTP retrieval against curl, same run,
# loopback only.
#
#   bench/download_bench.sh [BUILD_DIR] [RUNS]     (defaults: build 3)
#
# Needs the download_driver target (cmake --build BUILD_DIR --target download_driver),
# curl, GNU time (/usr/bin/time) and python3-pyftpdlib. The served file is a sparse
# 1 GiB file (reads back as zeros without touching the disk), served by Python's
# http.server and pyftpdlib on 127.0.0.1. Each tool downloads it RUNS times per
# protocol; the table shows the median throughput, the program's ratio to curl and the
# largest peak RSS. Targets: program >= 90% of curl's throughput, peak RSS < 100 MiB.
# SIZE_MIB=... overrides the file size.
set -euo pipefail

BUILD_DIR=${1:-build}
RUNS=${2:-3}
SIZE_MIB=${SIZE_MIB:-1024}
PY=/usr/bin/python3
DRIVER="$BUILD_DIR/bench/download_driver"
[ -x "$DRIVER" ] || { echo "missing $DRIVER: build the download_driver target" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (Debian package 'time')" >&2; exit 2; }
command -v curl >/dev/null || { echo "missing curl" >&2; exit 2; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/dlbench.XXXXXX")
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

mkdir -p "$WORK/serve" "$WORK/out"
FILE=big.bin
truncate -s "${SIZE_MIB}M" "$WORK/serve/$FILE"
BYTES=$(stat -c %s "$WORK/serve/$FILE")

# Both servers take a free port below 32768 (FTP links carry a 16-bit signed port, so
# higher ones would fall back to port 21) and write the port they got.
"$PY" - "$WORK/serve" "$WORK/http.port" <<'PYEOF' >"$WORK/http.log" 2>&1 &
import functools, http.server, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args): pass
import random
for _ in range(200):
    try:
        srv = http.server.ThreadingHTTPServer(("127.0.0.1", random.randint(20000, 32767)),
                                              functools.partial(Quiet, directory=sys.argv[1]))
        break
    except OSError:
        pass
open(sys.argv[2], "w").write(str(srv.server_address[1]))
srv.serve_forever()
PYEOF
PIDS+=($!)
"$PY" - "$WORK/serve" "$WORK/ftp.port" <<'PYEOF' >"$WORK/ftp.log" 2>&1 &
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
logging.basicConfig(level=logging.WARNING)
auth = DummyAuthorizer()
auth.add_anonymous(sys.argv[1])
FTPHandler.authorizer = auth
import random
for _ in range(200):
    try:
        srv = FTPServer(("127.0.0.1", random.randint(20000, 32767)), FTPHandler)
        break
    except OSError:
        pass
open(sys.argv[2], "w").write(str(srv.socket.getsockname()[1]))
srv.serve_forever()
PYEOF
PIDS+=($!)
for f in http.port ftp.port; do
  for _ in $(seq 50); do [ -s "$WORK/$f" ] && break; sleep 0.1; done
  [ -s "$WORK/$f" ] || { echo "server did not start ($f)" >&2; cat "$WORK"/*.log >&2; exit 1; }
done
HTTP_URL="http://127.0.0.1:$(cat "$WORK/http.port")/$FILE"
# The program reads a link's port only after user information.
FTP_URL="ftp://anonymous:bench@127.0.0.1:$(cat "$WORK/ftp.port")/$FILE"

# run TOOL PROTO: one timed download; appends "seconds peak_kib" to $WORK/TOOL.PROTO
run() {
  local tool=$1 proto=$2 url
  [ "$proto" = http ] && url=$HTTP_URL || url=$FTP_URL
  rm -f "$WORK/out/$FILE" "$WORK/out/$FILE.part"
  local cmd
  if [ "$tool" = program ]; then cmd=("$DRIVER" "$url" "$WORK/out/")
  else cmd=(curl -s -S -o "$WORK/out/$FILE" "$url"); fi
  if ! /usr/bin/time -f '%e %M' -o "$WORK/time" "${cmd[@]}" >/dev/null; then
    echo "$tool $proto download failed" >&2; exit 1
  fi
  local got; got=$(stat -c %s "$WORK/out/$FILE")
  [ "$got" = "$BYTES" ] || { echo "$tool $proto: got $got of $BYTES bytes" >&2; exit 1; }
  tail -n1 "$WORK/time" >>"$WORK/$tool.$proto"
}

echo "file: ${SIZE_MIB} MiB sparse, $RUNS runs each, loopback"
for i in $(seq "$RUNS"); do
  for proto in http ftp; do
    for tool in curl program; do   # interleaved so that drift hits both alike
      run "$tool" "$proto"
    done
  done
done
rm -f "$WORK/out/$FILE"

# summary: median MiB/s and max peak RSS per tool and protocol, then the verdict
"$PY" - "$WORK" "$BYTES" <<'PYEOF'
import statistics, sys
work, size = sys.argv[1], int(sys.argv[2])
def load(tool, proto):
    rows = [line.split() for line in open(f"{work}/{tool}.{proto}") if line.strip()]
    mibs = statistics.median(size / 2**20 / max(float(s), 0.01) for s, _ in rows)
    return mibs, max(int(k) for _, k in rows) / 1024
ok = True
print(f"{'proto':6} {'curl MiB/s':>11} {'prog MiB/s':>11} {'ratio':>7} {'curl RSS':>9} {'prog RSS':>9}")
for proto in ("http", "ftp"):
    c, crss = load("curl", proto)
    p, prss = load("program", proto)
    ratio = p / c
    ok &= ratio >= 0.9 and prss < 100
    print(f"{proto:6} {c:11.1f} {p:11.1f} {ratio:7.2f} {crss:7.1f}Mi {prss:7.1f}Mi")
for proto in ("http", "ftp"):
    for tool in ("curl", "program"):
        secs = " ".join(line.split()[0] for line in open(f"{work}/{tool}.{proto}") if line.strip())
        print(f"  {proto} {tool:8} seconds: {secs}")
print("targets (>= 90% of curl, peak RSS < 100 MiB):", "met" if ok else "NOT met")
PYEOF
