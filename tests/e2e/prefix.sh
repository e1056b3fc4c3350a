#!/bin/sh
# Makes or ends the private Wine prefix that the end-to-end tests share.
set -eu
action=$1 prefix=$2 wineserver=$3
export WINEPREFIX="$prefix" WINEDEBUG=-all
case $action in
  setup)
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$prefix"
    mkdir -p "$prefix"
    # Keep the server up between tests; it ends by itself once idle.
    "$wineserver" -p 30 </dev/null >/dev/null 2>&1
    wineboot -i </dev/null >/dev/null 2>&1
    # The tree the tests install, as a user unpacks it (its bin, at least).
    mkdir -p "$prefix/drive_c/ruk/bin"
    ;;
  cleanup)
    "$wineserver" -k 2>/dev/null || true
    ;;
esac
