# Sourced by the run and test scripts: a private Wine prefix and HOME under the build folder,
# made once and reused. Expects BUILD_DIR and DISPLAY to be set.
export QUELLORIN_BUILD="$BUILD_DIR"
export QUELLORIN_HOME="$BUILD_DIR/home"
export WINEPREFIX="$BUILD_DIR/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
export WINEARCH=win32

wine_prefix_ready() {
  mkdir -p "$QUELLORIN_HOME"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating the private prefix in $WINEPREFIX"
    HOME="$QUELLORIN_HOME" wineboot -i >/dev/null 2>&1 || true
    HOME="$QUELLORIN_HOME" wineserver -w
  fi
  # Desktop and the other user folders must be real folders inside the build tree, never links to a home.
  local user
  for user in "$WINEPREFIX"/drive_c/users/*; do
    [ -d "$user" ] || continue
    local d
    for d in Desktop Documents Downloads Music Pictures Videos Templates; do
      if [ -L "$user/$d" ]; then rm -f "$user/$d"; mkdir -p "$user/$d"; fi
    done
  done
  # Drive S: is a sandbox folder in the build tree, for tests that write at the root of a drive.
  mkdir -p "$BUILD_DIR/drive-s"
  ln -sfn "$BUILD_DIR/drive-s" "$WINEPREFIX/dosdevices/s:"
  # A persistent server keeps every test start fast; detached from our pipes.
  HOME="$QUELLORIN_HOME" setsid wineserver -p </dev/null >/dev/null 2>&1 &
  sleep 0.2
  # Wine's background services start with the first program and live as long as the server; started by
  # a test they would hold CTest's output pipe open until its timeout, so start them here, detached.
  HOME="$QUELLORIN_HOME" wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

wine_stop() {
  HOME="$QUELLORIN_HOME" wineserver -k >/dev/null 2>&1 || true
}
