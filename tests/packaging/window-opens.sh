# Sourced by the package checks. window_opens LOG PROGRAM: starts the Korvala app PROGRAM (offscreen, as the
# caller's environment says) and returns 0 once its window is open, or prints its log and returns 1.
# The screen is loaded before the event loop starts and the app exits at once when that fails. Once it has
# loaded, the window is made and Qt Quick picks its scene graph backend, which its logging category says:
# the window is open when that line is there and the app still runs. QML errors fail it too.
window_opens() {
  local log=$1 program=$2 app started=0 status=0
  QT_LOGGING_RULES=qt.scenegraph.general=true "$program" >"$log" 2>&1 &
  app=$!
  for _ in $(seq 600); do
    if grep -q '^qt.scenegraph.general:' "$log"; then started=1; break; fi
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  sleep 0.5
  if [ "$started" = 0 ] || ! kill -0 "$app" 2>/dev/null; then
    kill "$app" 2>/dev/null || true
    wait "$app" || status=$?
    cat "$log" >&2
    echo "$program did not open its window (exit $status)" >&2
    return 1
  fi
  kill "$app"
  wait "$app" 2>/dev/null || true
  if grep -E "is not installed|module .* not found|qrc:/.*Error" "$log" >&2; then
    echo "$program reported QML errors" >&2
    return 1
  fi
}
