# Sourced by the run, test and benchmark scripts. Which Wine runs what, and a private prefix and HOME under
# each build folder, made once and reused.
#
#   wine_detect            decides once, by starting the 32-bit loader, whether this machine runs 32-bit
#                          Windows programs (QUELLORIN_RUNS_32=1) or only 64-bit ones (0). Setting
#                          QUELLORIN_64BIT_ONLY=1 forces the 64-bit-only answer.
#   wine_use DIR 32|64     points Wine at the build folder DIR: its prefix, HOME and the loader for that size.
#   wine_prefix_ready      makes the prefix when missing and starts its server; says why and fails otherwise.
#   wine_stop              ends the prefix's server.
WINE32_LOADER=/usr/lib/wine/wine
WINE64_LOADER=/usr/lib/wine/wine64

wine_detect() {
  QUELLORIN_NO32_CAUSE=""
  if [ "${QUELLORIN_64BIT_ONLY:-0}" = 1 ]; then
    QUELLORIN_RUNS_32=0
    QUELLORIN_NO32_CAUSE="QUELLORIN_64BIT_ONLY=1"
  else
    local answer
    if answer=$("$WINE32_LOADER" --version 2>&1); then
      QUELLORIN_RUNS_32=1
    else
      QUELLORIN_RUNS_32=0
      QUELLORIN_NO32_CAUSE=$(printf '%s\n' "$answer" | tail -n1 | sed -E 's/^.*: line [0-9]+: //')
      QUELLORIN_NO32_CAUSE=${QUELLORIN_NO32_CAUSE:-the 32-bit loader did not start}
    fi
  fi
  if ! "$WINE64_LOADER" --version >/dev/null 2>&1; then
    echo "wine: $WINE64_LOADER does not start: $("$WINE64_LOADER" --version 2>&1 | tail -n1)" >&2
    return 1
  fi
  export QUELLORIN_RUNS_32
}

wine_use() {
  export QUELLORIN_BUILD="$1"
  export QUELLORIN_HOME="$1/home"
  export WINEPREFIX="$1/wineprefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="winemenubuilder.exe=d"
  if [ "$2" = 32 ]; then
    export WINEARCH=win32 WINELOADER="$WINE32_LOADER"
  else
    export WINEARCH=win64 WINELOADER="$WINE64_LOADER"
  fi
  export QUELLORIN_WINE="$WINELOADER"
}

wine_prefix_ready() {
  mkdir -p "$QUELLORIN_HOME"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating the private $WINEARCH prefix in $WINEPREFIX"
    local log="$QUELLORIN_BUILD/wineboot.log"
    HOME="$QUELLORIN_HOME" "$QUELLORIN_WINE" wineboot -i >"$log" 2>&1
    HOME="$QUELLORIN_HOME" wineserver -w >>"$log" 2>&1
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "wine: could not make the prefix in $WINEPREFIX: $(grep -v '^$' "$log" | tail -n1) (see $log)" >&2
      return 1
    fi
  fi
  # Desktop and the other user folders must be real folders inside the build tree, never links to a home.
  local user d
  for user in "$WINEPREFIX"/drive_c/users/*; do
    [ -d "$user" ] || continue
    for d in Desktop Documents Downloads Music Pictures Videos Templates; do
      if [ -L "$user/$d" ]; then rm -f "$user/$d"; mkdir -p "$user/$d"; fi
    done
  done
  # Drive S: is a sandbox folder in the build tree, for tests that write at the root of a drive.
  mkdir -p "$QUELLORIN_BUILD/drive-s"
  ln -sfn "$QUELLORIN_BUILD/drive-s" "$WINEPREFIX/dosdevices/s:"
  # A persistent server keeps every test start fast; detached from our pipes.
  HOME="$QUELLORIN_HOME" setsid wineserver -p </dev/null >/dev/null 2>&1 &
  sleep 0.2
  # Wine's background services start with the first program and live as long as the server; started by
  # a test they would hold CTest's output pipe open until its timeout, so start them here, detached.
  # Their output goes to a file: a pipe would stay open as long as they live.
  local log="$QUELLORIN_BUILD/wine-services.log"
  if ! HOME="$QUELLORIN_HOME" "$QUELLORIN_WINE" cmd /c exit </dev/null >"$log" 2>&1; then
    echo "wine: no Windows program starts in $WINEPREFIX: $(grep -v '^$' "$log" | tail -n1) (see $log)" >&2
    return 1
  fi
  # Windows links its dialog face to its CJK faces, so a message box shows Chinese text; Wine's prefix does not
  # unless told, and draws boxes instead. Link it to the CJK face the set-up installs.
  if ! grep -q 'wqy-microhei' "$WINEPREFIX/system.reg"; then
    HOME="$QUELLORIN_HOME" "$QUELLORIN_WINE" reg add \
      'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v Tahoma /t REG_MULTI_SZ \
      /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f </dev/null >>"$log" 2>&1 || true
  fi
}

# Safe to call again: with no server left for the prefix there is nothing to end.
wine_stop() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  HOME="${QUELLORIN_HOME:-}" wineserver -k >/dev/null 2>&1 || true
}
