#!/bin/sh
# Makes the headless Wine prefix to completion and stamps it. A prefix whose
# first start was cut short lacks DLLs, so an unstamped prefix is made anew.
set -e
prefix="$1"
stamp="$prefix/.kelvo-prefix-ready"
[ -f "$stamp" ] && exit 0
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
wineserver -k </dev/null >/dev/null 2>&1 || true
rm -rf "$prefix"
mkdir -p "$prefix"
wine wineboot -i </dev/null >/dev/null 2>&1
wineserver -w
# No display here: the null graphics driver lets Wine create top-level windows.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
wineserver -w
touch "$stamp"
