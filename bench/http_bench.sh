#!/usr/bin/env bash
# The workbench against Debian's nginx on the same bytes, in one run,
# alternating, with wrk on loopback. Prints each ratio (workbench / nginx).
#   bench/http_bench.sh [seconds-per-round] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
SECS=${1:-5}
ROUNDS=${2:-2}
WORK=$(mktemp -d /tmp/corvane-bench.XXXXXX)
chmod 755 "$WORK"  # nginx workers run as another user
trap 'kill $(jobs -p) 2>/dev/null; [ -f "$WORK/nginx.pid" ] && kill "$(cat "$WORK/nginx.pid")" 2>/dev/null; rm -rf "$WORK"' EXIT

# Four distinct free ports, held open together while they are chosen.
read -r WB NG UP NGP < <(python3 -c '
import socket
socks = [socket.socket() for _ in range(4)]
for s in socks: s.bind(("127.0.0.1", 0))
print(*[s.getsockname()[1] for s in socks])')
ORIGIN="http://127.0.0.1:$UP"

# The embedded set for this build: the real static/ plus two generated pages
# on routes whose pages have not landed yet: a 2 KB page and a 5.5 MB page
# that is almost all one Base64 script.
mkdir -p "$WORK/root/static"
cp -r static/assets "$WORK/root/static/"
mkdir -p "$WORK/root/static/pages"
cp static/pages/*.html "$WORK/root/static/pages/" 2>/dev/null || true
python3 - "$WORK" "$ORIGIN" <<'PY'
import base64, json, os, random, sys
work, origin = sys.argv[1], sys.argv[2]
pages = os.path.join(work, "root/static/pages")
body = "".join(f"<li class=\"word\">word {i}</li>" for i in range(60))
small = f"<!doctype html><html><head><meta charset=\"utf-8\"><title>bench</title></head><body><ul>{body}</ul></body></html>"
small = small[:1400] + "</ul></body></html>"
open(os.path.join(pages, "lumora-shiji.html"), "w").write(small)
random.seed(7)
script = ("var app={};" + "".join(f"app.f{i}=function(){{return {i}*{i};}};" for i in range(120000)))[:4_100_000]
b64 = base64.b64encode(script.encode()).decode()
big = f"<!doctype html><html><head><meta charset=\"utf-8\"></head><body><script src=\"data:text/javascript;base64,{b64}\"></script></body></html>"
open(os.path.join(pages, "chuqin-app.html"), "w").write(big)
# The upstream page: 20 KB with the origin in links.
links = "".join(f"<p><a href=\"{origin}/lumora/p{i}\">lesson {i}</a> some text to read in class.</p>\n" for i in range(300))
page = f"<!doctype html><html><head><meta charset=\"utf-8\"></head><body>{links}</body></html>"
page = page[:20000 - 20] + "</body></html>"
os.makedirs(os.path.join(work, "up"), exist_ok=True)
open(os.path.join(work, "up/page.html"), "w").write(page)
cats = json.dumps({"categories": [{"name": f"bank {i}", "words": [f"w{j}" for j in range(20)]} for i in range(8)]})
open(os.path.join(work, "categories.json"), "w").write(cats)
PY

echo "building the workbench for the benchmark..."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_STATIC_ROOT="$WORK/root" >/dev/null
cmake --build build-bench --target corvane >/dev/null

# Configuration: a valid login (the pages need one) and a cache that holds
# what a lesson needs, so the offline launch run opens the classroom.
CFG="$WORK/cfg"; mkdir -p "$CFG/cache/files"
EXP=$(( ($(date +%s) + 86400) * 1000 ))
printf '{"value":"%s.bench","expiresUnixMs":%s}' "$EXP" "$EXP" > "$CFG/session.json"
cp "$WORK/categories.json" "$CFG/cache/files/api__categories"
printf '<!doctype html><html><body><img src="/assets/neon3d-landscape.png"></body></html>' > "$CFG/cache/files/root"
printf '{"revision":1,"classes":[]}' > "$CFG/cache/files/lumora__chuqin__api__data"
printf '{"banks":[]}' > "$CFG/cache/files/lumora__chuqin__api__preclass-vocab"

LUMORA_NO_UI=1 LUMORA_CONFIG_DIR="$CFG" LUMORA_LISTEN="127.0.0.1:$WB" LUMORA_UPSTREAM="$ORIGIN" \
  ./build-bench/corvane &
for _ in $(seq 100); do
  curl -s "http://127.0.0.1:$WB/lumora/desktop/align" | grep -q '"finished":true' && break
  sleep 0.1
done
curl -s "http://127.0.0.1:$WB/lumora/desktop/align" | grep -q '"ready":true' || { echo "the classroom did not open" >&2; exit 1; }

# nginx: the same bytes the workbench sends, the upstream page, and a
# proxy with the same one-string substitution.
mkdir -p "$WORK/ng/root"
curl -s "http://127.0.0.1:$WB/lumora/shiji/" -o "$WORK/ng/root/small.html"
curl -s "http://127.0.0.1:$WB/lumora/chuqin/app/" -o "$WORK/ng/root/big.html"
cp "$WORK/categories.json" "$WORK/ng/root/categories.json"
cat > "$WORK/nginx.conf" <<NGX
worker_processes 2;
pid $WORK/nginx.pid;
error_log $WORK/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 1000000;
  client_body_temp_path $WORK/ng; proxy_temp_path $WORK/ng; fastcgi_temp_path $WORK/ng;
  uwsgi_temp_path $WORK/ng; scgi_temp_path $WORK/ng;
  default_type text/html;
  upstream up { server 127.0.0.1:$UP; keepalive 64; }
  server { listen 127.0.0.1:$UP; root $WORK/up; }
  server { listen 127.0.0.1:$NG; root $WORK/ng/root; }
  server {
    listen 127.0.0.1:$NGP;
    location / {
      proxy_pass http://up; proxy_http_version 1.1; proxy_set_header Connection "";
      proxy_set_header Accept-Encoding identity;
      sub_filter '$ORIGIN' ''; sub_filter_once off;
    }
  }
}
NGX
nginx -c "$WORK/nginx.conf" -p "$WORK"
sleep 0.5

# Requests/s and bytes/s of one wrk run.
measure() {
  wrk -t2 -c32 -d"${SECS}s" "$1" | awk '/Requests\/sec/ {r=$2} /Transfer\/sec/ {t=$2} END {print r, t}'
}
to_bytes() {
  python3 -c 'import sys,re; v=sys.argv[1]; m=re.match(r"([0-9.]+)([KMG]?B)",v); u={"B":1,"KB":1024,"MB":1024**2,"GB":1024**3}[m.group(2)]; print(float(m.group(1))*u)' "$1"
}

# Both sides must give 200 and bodies of the same size before they are timed.
check_same() {  # url-a url-b [sizes-may-differ]
  local a b
  a=$(curl -s -o /dev/null -w '%{http_code} %{size_download}' "$1")
  b=$(curl -s -o /dev/null -w '%{http_code} %{size_download}' "$2")
  if [ "${a%% *}" != 200 ] || [ "${b%% *}" != 200 ] || { [ -z "${3:-}" ] && [ "${a#* }" != "${b#* }" ]; }; then
    echo "not comparable: workbench $a, nginx $b ($1 vs $2)" >&2
    return 1
  fi
}

compare() {  # name metric workbench-url nginx-url target [sizes-may-differ]
  local name=$1 metric=$2 a=$3 b=$4 target=$5 wa=0 nb=0
  check_same "$a" "$b" "${6:-}" || { echo "$name: skipped"; return 0; }
  for _ in $(seq "$ROUNDS"); do
    read -r ra ta < <(measure "$a")
    read -r rb tb < <(measure "$b")
    if [ "$metric" = bytes ]; then ra=$(to_bytes "$ta"); rb=$(to_bytes "$tb"); fi
    wa=$(python3 -c "print($wa+$ra)"); nb=$(python3 -c "print($nb+$rb)")
  done
  python3 - "$name" "$metric" "$wa" "$nb" "$target" "$ROUNDS" <<'PY'
import sys
name, metric, wa, nb, target, rounds = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), int(sys.argv[6])
unit = (lambda v: f"{v/1e6:8.1f} MB/s") if metric == "bytes" else (lambda v: f"{v:9.0f} req/s")
ratio = wa / nb if nb else 0
print(f"{name:44s} workbench {unit(wa/rounds)}   nginx {unit(nb/rounds)}   ratio {ratio:5.2f}  (target >= {target})")
PY
}

echo "wrk -t2 -c32, ${SECS}s per run, ${ROUNDS} rounds alternating"
compare "built-in page from memory ($(stat -c %s "$WORK/ng/root/small.html") B)" reqs \
  "http://127.0.0.1:$WB/lumora/shiji/" "http://127.0.0.1:$NG/small.html" 1.0
compare "built-in page of $(( $(stat -c %s "$WORK/ng/root/big.html") / 1000 )) kB" bytes \
  "http://127.0.0.1:$WB/lumora/chuqin/app/" "http://127.0.0.1:$NG/big.html" 0.9
compare "cached JSON read from disk" reqs \
  "http://127.0.0.1:$WB/api/categories" "http://127.0.0.1:$NG/categories.json" 0.8
compare "proxied 20 kB page, origin removed" reqs \
  "http://127.0.0.1:$WB/page.html" "http://127.0.0.1:$NGP/page.html" 1.0 differ  # the workbench also adds its fit block
