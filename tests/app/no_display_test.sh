#!/usr/bin/env bash
# With no display, the game says so in one line, plays the autopilot's run of level 1 headless, prints
# its result and how to play in a window, and writes nothing to standard error.
set -euo pipefail
binrun="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$binrun" --data-dir "$dir/data" >"$dir/out" 2>"$dir/err"
fail() { echo "$1"; echo "--- stdout"; cat "$dir/out"; echo "--- stderr"; cat "$dir/err"; exit 1; }
head -1 "$dir/out" | grep -q "playing the autopilot's run of level 1 headless instead" || fail "no first line"
grep -Eq '^result: [0-9]+ loads collected in [0-9.]+ s of game time' "$dir/out" || fail "no result line"
tail -1 "$dir/out" | grep -q "to play in a window" || fail "no advice how to play in a window"
[ ! -s "$dir/err" ] || fail "standard error is not empty"
