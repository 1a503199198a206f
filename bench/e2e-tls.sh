#!/usr/bin/env bash
# The end-to-end search benchmark over TLS and HTTP/2: an nghttpx reverse proxy in front of each of
# supplier-sim's three origins, with a certificate for 127.0.0.1 / localhost made for this run and trusted
# by the benchmark process alone (KORVALA_BENCH_CA_FILE). Prints the benchmark's table (with the replies
# that went over HTTP/2 and the TLS handshakes each search caused), then what the proxies saw: connections,
# resumed TLS sessions and the protocol negotiated, per origin.
# Usage: bash bench/e2e-tls.sh [korvala-e2e-bench options, e.g. --offers 5000 --runs 7]
#        KORVALA_BUILD_DIR picks the build directory; KORVALA_E2E_BENCH runs another build of the benchmark;
#        KORVALA_E2E_KEEP=1 keeps the certificate and the proxies' logs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KORVALA_BUILD_DIR:-build}
source bench/build-if-stale.sh
build_if_stale "$build" korvala-e2e-bench supplier-sim
bench=${KORVALA_E2E_BENCH:-$build/bench/korvala-e2e-bench}

if ! command -v nghttpx >/dev/null; then
  echo "Installing nghttpx (Debian nghttp2-proxy)" >&2
  apt-get install -y nghttp2-proxy >/dev/null
fi

work=$(mktemp -d)
proxies=()
cleanup() {
  local pid
  for pid in "${proxies[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  [[ -n ${KORVALA_E2E_KEEP:-} ]] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

# A self-signed certificate that is also its own authority, valid for a day.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 \
  -subj "/CN=localhost" -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" \
  -addext "basicConstraints=critical,CA:TRUE" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null

# Six free ports: the simulator's three origins, then a TLS front for each.
read -r -a ports < <(python3 - <<'PY'
import socket
held = [socket.socket() for _ in range(6)]
for s in held:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in held))
PY
)
sim_ports=${ports[0]},${ports[1]},${ports[2]}
tls_ports=${ports[3]},${ports[4]},${ports[5]}
names=(AutoEuro Autopiter portal)

# An empty configuration: Debian's /etc/nghttpx/nghttpx.conf adds a frontend on port 3000 of its own.
: >"$work/nghttpx.conf"
for i in 0 1 2; do
  nghttpx --conf="$work/nghttpx.conf" --frontend="127.0.0.1,${ports[i + 3]}" --backend="127.0.0.1,${ports[i]}" \
    --workers=1 --no-via --no-ocsp --backend-connections-per-frontend=0 \
    --accesslog-file="$work/access-$i.log" \
    --accesslog-format='$remote_port $alpn $tls_protocol $tls_session_reused $status $request_time $path' \
    --errorlog-file="$work/error-$i.log" \
    "$work/key.pem" "$work/cert.pem" &
  proxies+=($!)
done
for i in 0 1 2; do
  for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/${ports[i + 3]}") 2>/dev/null && break
    sleep 0.1
  done
done

for i in 0 1 2; do
  if ! kill -0 "${proxies[i]}" 2>/dev/null; then
    echo "e2e-tls: the TLS front of ${names[i]} did not start:" >&2
    cat "$work/error-$i.log" >&2 || true
    exit 2
  fi
done

KORVALA_BENCH_CA_FILE="$work/cert.pem" \
  dbus-run-session -- bash scripts/with-keyring.sh "$bench" --sim-ports "$sim_ports" \
  --via-https-ports "$tls_ports" "$@" 2>&1 | grep -v -e '^dbus-daemon' -e 'KV_PORTAL_'

echo
echo "What the TLS fronts saw (a connection = a TLS handshake; resumed = an abbreviated one):"
printf '%-10s %9s %12s %8s  %s\n' origin requests connections resumed protocols
for i in 0 1 2; do
  log=$work/access-$i.log
  # Connections without a request (the probe that waited for the port) are not in the log.
  requests=$(wc -l <"$log")
  connections=$(awk '{print $1}' "$log" | sort -u | wc -l)
  resumed=$(awk '$4 == "r" {print $1}' "$log" | sort -u | wc -l)
  protocols=$(awk '{print $2 "/" $3}' "$log" | sort | uniq -c | awk '{printf "%s×%s ", $2, $1}')
  printf '%-10s %9d %12d %8d  %s\n' "${names[i]}" "$requests" "$connections" "$resumed" "$protocols"
  if ((requests == 0)); then
    echo "  ${names[i]} sent nothing through its front: the figures above lack it (see the status line)" >&2
  fi
done
