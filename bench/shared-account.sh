#!/usr/bin/env bash
# Several `korvala-cli search` processes at once on one Autopiter account, against tools/supplier-sim (which,
# like the live service, keeps one session per account): how many searches lost all of Autopiter's offers.
# Runs 2 and 4 searches at once, from one shared profile and from a profile per process, ROUNDS rounds each
# (10 by default: 20 and 40 searches), with Autopiter alone switched on, in a private D-Bus session with a
# throw-away keyring. Prints one table line per case and the distinct texts of the losses.
# Usage: bash bench/shared-account.sh [--latency MS] [--rounds N] [--article A]
#        (KORVALA_BUILD_DIR picks the build directory; the default latency is 40 ms per request)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KORVALA_BUILD_DIR:-build}
latency=40
rounds=10
article=OC90
while [[ $# -gt 0 ]]; do
  case $1 in
    --latency) latency=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --article) article=$2; shift 2 ;;
    *) echo "usage: bash bench/shared-account.sh [--latency MS] [--rounds N] [--article A]" >&2; exit 2 ;;
  esac
done

if [[ -z ${KORVALA_SHARED_ACCOUNT_INNER:-} ]]; then
  source bench/build-if-stale.sh
  build_if_stale "$build" korvala-cli supplier-sim
  export KORVALA_SHARED_ACCOUNT_INNER=1
  exec dbus-run-session -- bash scripts/with-keyring.sh bash "$0" --latency "$latency" --rounds "$rounds" \
    --article "$article" 2> >(grep -v -e '^dbus-daemon' >&2)
fi

cli=$(cd "$build" && pwd)/src/cli/korvala-cli
[[ -x $cli ]] || cli=$(find "$build" -name korvala-cli -type f -perm -u+x | head -n 1)
work=$(mktemp -d)
sim_pid=
trap '[[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null; [[ -n ${KEEP_WORK:-} ]] || rm -rf "$work"' EXIT

# Traced, so that the logins can be counted; KORVALA_SIM_OPTIONS adds simulator options
# (--autopiter-single-session: the account's session also ends after every catalog lookup).
"$build/tools/supplier-sim/supplier-sim" --trace --latency "$latency" ${KORVALA_SIM_OPTIONS:-} \
  >"$work/sim.out" 2>"$work/sim.trace" &
sim_pid=$!
for _ in $(seq 100); do
  grep -q '^PRICES=' "$work/sim.out" && break
  sleep 0.05
done
sim_value() { sed -n "s/^$1=//p" "$work/sim.out"; }
export KORVALA_AUTOPITER_URL=$(sim_value KORVALA_AUTOPITER_URL)

# A profile is a HOME and its XDG directories: settings, cookie jar and log of its own. The keyring daemon
# is already running, so every profile reaches the same credentials over D-Bus.
in_profile() {
  local dir=$work/profile-$1
  shift
  HOME=$dir/home XDG_CONFIG_HOME=$dir/config XDG_DATA_HOME=$dir/data XDG_CACHE_HOME=$dir/cache "$@"
}
make_profile() {
  mkdir -p "$work/profile-$1"/{home,config,data,cache}
  in_profile "$1" "$cli" suppliers --enable autopiter --disable autoeuro --disable autoliga >/dev/null
}
sim_value AUTOPITER_USER_ID | "$cli" credentials set autopiter-user-id >/dev/null
sim_value AUTOPITER_PASSWORD | "$cli" credentials set autopiter-password >/dev/null
for p in 0 1 2 3; do make_profile "$p"; done

# Reads one search's JSON: "ok N" with Autopiter's offer count, "partial TEXT" when it lost some articles'
# prices, or "lost TEXT".
verdict() {
  python3 -c '
import json, sys
try:
    result = json.load(open(sys.argv[1]))
except Exception as error:
    print("lost (no JSON:", error, ")"); sys.exit()
for supplier in result["suppliers"]:
    if supplier["supplier"] == "Autopiter":
        if supplier["failed"] or supplier["offerCount"] == 0:
            print("lost", supplier["text"].splitlines()[0] if supplier["text"] else "(no text)")
        elif supplier["text"]:
            print("partial", supplier["text"].splitlines()[0])
        else:
            print("ok", supplier["offerCount"])
        sys.exit()
print("lost (no Autopiter outcome)")' "$1"
}

logins() { grep -c '/Authorization$' "$work/sim.trace" || true; }
printf '%-10s %-17s %-9s %-27s %-13s %-8s %s\n' "at once" "profiles" "searches" "lost all Autopiter offers" \
  "lost a part" "logins" "seconds per round"
for sharing in shared separate; do
  for parallel in 2 4; do
    lost=0
    partial=0
    total=0
    started=$(date +%s.%N)
    logins_before=$(logins)
    : >"$work/texts"
    for round in $(seq "$rounds"); do
      pids=()
      for i in $(seq 0 $((parallel - 1))); do
        profile=0
        [[ $sharing == separate ]] && profile=$i
        in_profile "$profile" "$cli" search "$article" --json >"$work/out-$i.json" 2>"$work/err-$i" &
        pids+=($!)
      done
      for pid in "${pids[@]}"; do wait "$pid" || true; done
      for i in $(seq 0 $((parallel - 1))); do
        total=$((total + 1))
        line=$(verdict "$work/out-$i.json")
        if [[ $line == lost* ]]; then
          lost=$((lost + 1))
          echo "${line#lost }" >>"$work/texts"
        elif [[ $line == partial* ]]; then
          partial=$((partial + 1))
          echo "${line#partial }" >>"$work/texts"
        fi
      done
    done
    if [[ $sharing == shared ]]; then label="one shared"; else label="one per process"; fi
    seconds=$(python3 -c "import sys; print(f'{(float(sys.argv[2]) - float(sys.argv[1])) / int(sys.argv[3]):.2f}')" \
      "$started" "$(date +%s.%N)" "$rounds")
    printf '%-10s %-17s %-9s %-27s %-13s %-8s %s\n' "$parallel" "$label" "$total" "$lost" "$partial" \
      "$(($(logins) - logins_before))" "$seconds"
    sort "$work/texts" | uniq -c | sed 's/^/             /'
  done
done
