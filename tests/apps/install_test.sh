#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the installed program
# there, offscreen, with a fresh data folder: it must seed its data, stay up
# with its main window, and answer a second start.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
cleanup() { [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$prefix"; }
trap cleanup EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/orvanta bin/vendrel bin/upgrader share/applications/orvanta.desktop share/applications/vendrel.desktop share/icons/hicolor/scalable/apps/veltrane.svg \
         share/veltrane/dtd/LICENSE.txt lib/veltrane/libvt_browser.so; do
  [[ -e "$prefix/$f" ]] || { echo "not installed: $f"; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/orvanta.desktop"
fi

unset VELTRANE_HOME
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$prefix/run" HOME="$prefix/home"
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$HOME"
"$prefix/bin/orvanta" >"$prefix/out.log" 2>&1 &
pid=$!
# Installed, it keeps its data in the user's folder, never beside the program.
data="$HOME/.local/share/veltrane"
for _ in $(seq 100); do
  [[ -f "$data/DATEN/services.db" ]] && break
  kill -0 "$pid" 2>/dev/null || { echo "the installed program ended early"; cat "$prefix/out.log"; exit 1; }
  sleep 0.2
done
[[ -f "$data/DATEN/services.db" ]] || { echo "no data seeded in $data"; exit 1; }
[[ ! -e "$prefix/bin/DATEN" ]] || { echo "the installed program wrote beside itself"; exit 1; }
sleep 2
kill -0 "$pid" 2>/dev/null || { echo "the installed program did not stay up"; cat "$prefix/out.log"; exit 1; }
timeout 20 "$prefix/bin/orvanta" || { echo "a second start did not end cleanly"; exit 1; }
echo "installed program ran from $prefix"
