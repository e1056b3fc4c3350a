#!/bin/sh
# Makes or ends a private Wine prefix that end-to-end tests share, and with
# XVFB given, the X server its programs draw on (Wine creates windows only
# with a display): its display number goes to PREFIX.display.
#   prefix.sh setup|cleanup PREFIX WINESERVER [XVFB]
set -eu
action=$1 prefix=$2 wineserver=$3 xvfb=${4:-}
export WINEPREFIX="$prefix" WINEDEBUG=-all
unset DISPLAY

# Ends the prefix's wineserver and waits until it is gone: a program started
# while it is still going away would fail.
end_server() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
}

# Ends the X server that an earlier setup started, if it still runs.
end_xvfb() {
  if [ -f "$prefix.xvfb-pid" ]; then
    pid=$(cat "$prefix.xvfb-pid")
    if grep -q Xvfb "/proc/$pid/cmdline" 2>/dev/null; then kill "$pid"; fi
  fi
  rm -f "$prefix.xvfb-pid" "$prefix.display"
}

case $action in
  setup)
    end_server
    end_xvfb
    rm -rf "$prefix"
    mkdir -p "$prefix"
    # Keep the server up between tests; it ends by itself once idle.
    "$wineserver" -p 30 </dev/null >/dev/null 2>&1
    wineboot -i </dev/null >/dev/null 2>&1
    # The tree the tests install, as a user unpacks it (its bin, at least).
    mkdir -p "$prefix/drive_c/ruk/bin"
    if [ -n "$xvfb" ]; then
      # -displayfd: the server takes a display that no other server holds, and
      # writes its number once it accepts clients.
      : >"$prefix.display"
      "$xvfb" -displayfd 3 -nolisten tcp 3>"$prefix.display" </dev/null >/dev/null 2>&1 &
      echo $! >"$prefix.xvfb-pid"
      tries=0
      while [ ! -s "$prefix.display" ]; do
        tries=$((tries + 1))
        if [ $tries -gt 200 ]; then echo "Xvfb did not start" >&2; exit 1; fi
        sleep 0.05
      done
      # The prefix was made without it, which is faster; its desktop process
      # starts again, on this display, with the first program of the tests.
      end_server
      "$wineserver" -p 30 </dev/null >/dev/null 2>&1
    fi
    ;;
  cleanup)
    end_server
    end_xvfb
    ;;
esac
