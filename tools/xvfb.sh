# Sourced: start_display starts a private Xvfb on a display number that the server itself reports free
# (-displayfd) and exports DISPLAY; stop_display ends it.
start_display() {
  local answer i
  answer=$(mktemp)
  Xvfb -displayfd 5 -screen 0 "${QUELLORIN_SCREEN:-1920x1080x24}" -nolisten tcp 5>"$answer" >/dev/null 2>&1 &
  XVFB_PID=$!
  for i in $(seq 1 100); do
    grep -q '^[0-9][0-9]*$' "$answer" 2>/dev/null && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  local number
  number=$(head -n1 "$answer" 2>/dev/null)
  rm -f "$answer"
  if ! kill -0 "$XVFB_PID" 2>/dev/null || ! [[ "$number" =~ ^[0-9]+$ ]]; then
    echo "display: Xvfb did not start a private display" >&2
    XVFB_PID=""
    return 1
  fi
  export DISPLAY=":$number"
}

stop_display() {
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  XVFB_PID=""
}
