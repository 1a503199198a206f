#!/usr/bin/env bash
# Builds Korvala and runs one search against the local demo suppliers, in a throw-away profile.
# Usage: scripts/demo.sh [ARTICLE]
set -euo pipefail
cd "$(dirname "$0")/.."
article=${1:-OC90}

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
export HOME="$profile" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data"

echo "== korvala-cli search $article (fresh profile: every supplier is off)"
./build/src/cli/korvala-cli search "$article"
echo
echo "== performance log"
cat "$XDG_DATA_HOME/Logs/Korvala/Korvala-PERFORMANCE.log"
