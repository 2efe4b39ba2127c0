#!/usr/bin/env bash
# Lays out a fresh Wine prefix for the Windows tests: stops what a previous
# run left of Wine there, empties the folder and starts Wine once.
#   tests/prepare_wine.sh PREFIX WINE64
set -euo pipefail
prefix=$1
wine64=$2
export WINEDEBUG=-all WINEPREFIX=$prefix
server=$(dirname "$wine64")/wineserver
if [ -x "$server" ]; then "$server" -k 2>/dev/null || true; fi
rm -rf "$prefix"
mkdir -p "$prefix"
"$wine64" wineboot --init
