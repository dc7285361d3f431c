#!/bin/sh
# host_demo --interactive on a display (run by scripts/with-xvfb): a person,
# played by picker_click.exe, picks two contacts, cancels the privileged
# selection and picks one user to call. The demo must report exactly that
# and count the cancel as expected.
#
#   interactive_x11.sh WINE_RUN_X11 BIN_DIR WORK_DIR
set -u
wine_run="$1"
bin="$2"
work="$3"
rm -rf "$work" && mkdir -p "$work"
"$wine_run" --start-server
trap '"$wine_run" --stop-server' EXIT

"$wine_run" "$bin/host_demo.exe" --interactive >"$work/demo.raw" 2>&1 &
demo=$!
"$wine_run" "$bin/picker_click.exe" --wait 60 --select 0,2 --ok || echo "contacts picker: not driven"
"$wine_run" "$bin/picker_click.exe" --wait 30 --cancel || echo "privileged picker: not driven"
"$wine_run" "$bin/picker_click.exe" --wait 30 --select 1 --ok || echo "dial-ticket picker: not driven"
status=0
wait "$demo" || status=$?
tr -d '\r' <"$work/demo.raw" >"$work/demo.txt"
cat "$work/demo.txt"

failed=0
expect() {
  grep -qF "$1" "$work/demo.txt" || { echo "MISSING: $1"; failed=1; }
}
expect "2 contacts: c-1001, c-1003"
expect "privileged-contacts callback: 40010 (cancelled in the messenger's picker), message \"selection cancelled\""
expect "users to dial: ou-bob"
expect "Every step gave what it should."
[ "$status" = 0 ] || { echo "host_demo exited $status"; failed=1; }
exit $failed
