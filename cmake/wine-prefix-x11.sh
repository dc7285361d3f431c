#!/bin/sh
# Makes the Wine prefix for visible windows: a copy of the headless prefix
# (much faster than a second first start) with the X11 graphics driver and a
# Wine desktop of its own, so that windows get Windows-like frames and
# captions even where no window manager runs (Xvfb). Stamped like the
# headless one; an unstamped prefix is made anew.
#
#   wine-prefix-x11.sh HEADLESS_PREFIX X11_PREFIX [WIDTHxHEIGHT]
set -e
source_prefix="$1"
prefix="$2"
size="${3:-800x600}"
stamp="$prefix/.kelvo-prefix-ready"
[ -f "$stamp" ] && exit 0
[ -f "$source_prefix/.kelvo-prefix-ready" ] || { echo "wine-prefix-x11.sh: $source_prefix is not ready" >&2; exit 1; }
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
wineserver -k </dev/null >/dev/null 2>&1 || true
rm -rf "$prefix"
mkdir -p "$prefix"
# The headless prefix's server may run; what it has not saved yet is only
# what tests changed for their own run.
(cd "$source_prefix" && tar cf - --exclude=./.kelvo-prefix-ready --exclude=./wineserver .) | (cd "$prefix" && tar xf -)
# No window is made here, so the null driver may stay on until the values are in.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$size" /f </dev/null >/dev/null 2>&1
wineserver -k </dev/null >/dev/null 2>&1 || true
wineserver -w
grep -q '"Graphics"="x11"' "$prefix/user.reg"
touch "$stamp"
