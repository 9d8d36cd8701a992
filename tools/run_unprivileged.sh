#!/usr/bin/env bash
# Runs a Windows test program under Wine as an unprivileged user, for checks that root cannot make: root
# writes a read-only file anyway, so a test that relies on the system refusing that must not run as root.
#   run_unprivileged.sh 32|64 BUILD_DIR PROGRAM [ARGUMENTS...]
# As root it makes, once, the system user quellorin-test (QUELLORIN_TEST_USER names another) and gives it
# BUILD_DIR/unprivileged: its HOME, its own Wine prefix (made on the first run, about 15 s), a Wine server of its
# own for the run and the tests' scratch folder (QUELLORIN_SCRATCH). It then runs the program as that user
# (setpriv, the user's own groups only) and ends the user's Wine server afterwards. As any other user the
# program simply runs with the suite's prefix, under that user's own rights.
set -euo pipefail
size=$1
build=$(realpath -m "$2")
shift 2
tools=$(cd "$(dirname "$0")" && pwd)
user=${QUELLORIN_TEST_USER:-quellorin-test}
dir="$build/unprivileged"

if [ "$(id -u)" -ne 0 ] && [ "${QUELLORIN_UNPRIVILEGED_STAGE:-0}" != 1 ]; then
  export QUELLORIN_BUILD="${QUELLORIN_BUILD:-$build}"
  exec "$tools/winerun" "$size" "$@"
fi

if [ "$(id -u)" -eq 0 ]; then
  if ! id -u "$user" >/dev/null 2>&1; then
    # Another run may make it at the same moment: only a user that is still missing afterwards is a failure.
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
            --comment "Quellorin tests without root rights" "$user" 2>/dev/null || id -u "$user" >/dev/null
  fi
  mkdir -p "$dir"
  chown "$user:" "$dir"
  chmod 700 "$dir"
  # A build folder below a folder closed to others (a home folder, say) cannot be reached by the user: the
  # check is then skipped, and says why (CTest counts exit code 77 as skipped).
  if ! setpriv --reuid="$user" --regid="$user" --init-groups test -x "$dir" -a -r "$1"; then
    echo "run_unprivileged: $user cannot reach $build (a folder above it is closed to other users); skipped" >&2
    exit 77
  fi
  # Nothing of root's Wine set-up goes along: the user's prefix, HOME and server are its own.
  exec setpriv --reuid="$user" --regid="$user" --init-groups \
       env -u WINEPREFIX -u WINELOADER -u WINEARCH -u QUELLORIN_WINE -u QUELLORIN_HOME -u DISPLAY \
           QUELLORIN_UNPRIVILEGED_STAGE=1 bash "$0" "$size" "$build" "$@"
fi

# The unprivileged user's part.
[ "$(id -u)" -ne 0 ] || { echo "run_unprivileged: still root" >&2; exit 1; }
. "$tools/wineenv.sh"
wine_use "$dir" "$size"
export QUELLORIN_SCRATCH="$dir/scratch"
mkdir -p "$QUELLORIN_SCRATCH"
trap wine_stop EXIT
wine_prefix_ready >&2
echo "run_unprivileged: running as $(id -un) (uid $(id -u)), prefix $WINEPREFIX" >&2
"$tools/winerun" "$size" "$@"
