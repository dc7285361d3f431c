#!/bin/sh
# Writes the .def lists of the import libraries from what a build of the
# win32-msvc toolchain needs: every name left undefined by its objects and
# libraries (and defined by none of them) that one of Wine's C++ runtime
# DLLs exports, each given to the first of vcruntime140, msvcp140, ucrtbase
# and ntdll (for the 64-bit arithmetic helpers) that has it. The system
# DLLs' import libraries are made by the build (cmake/MsvcAbi.cmake). Run
# after adding code that needs a runtime function not listed yet, naming
# every build of the toolchain (the preset's, and scripts/bench's):
#   platform/msvc_abi/def/update-defs.sh build/win32-msvc build/bench-win32-msvc
set -eu
[ $# -gt 0 ] || { echo "usage: $0 BUILD_DIR..." >&2; exit 2; }
here="$(cd "$(dirname "$0")" && pwd)"
wine_dlls="${WINE_DLL_DIR:-/usr/lib/i386-linux-gnu/wine/i386-windows}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

: > "$work/inputs"
: > "$work/system"
for build in "$@"; do
  [ -d "$build/msvc-lib" ] || { echo "$build: not a build of the win32-msvc toolchain" >&2; exit 2; }
  find "$build" \( -name '*.obj' -o -name '*.lib' \) ! -path '*/msvc-lib/*' >> "$work/inputs"
  find "$build/msvc-lib" -name '*.lib' ! -name msvcp140.lib ! -name vcruntime140.lib ! -name ucrtbase.lib \
    ! -name ntdll.lib >> "$work/system"
done
xargs llvm-nm-14 --undefined-only --no-sort < "$work/inputs" 2>/dev/null | awk '$1 == "U" {print $2}' | sort -u > "$work/undefined"
cat "$work/inputs" "$work/system" | xargs llvm-nm-14 --defined-only --no-sort 2>/dev/null |
  awk 'NF >= 3 {print $3}' | sort -u > "$work/defined"
# Import-table names: no __imp_ prefix; C names lose the leading underscore.
sed 's/^__imp_//' "$work/undefined" | sort -u | comm -23 - "$work/defined" |
  awk '/^\?/ {print $0 "\t" $0; next} /^_/ {n = substr($0, 2); b = n; sub(/@[0-9]+$/, "", b); print b "\t" n}' |
  sort -u > "$work/wanted"

: > "$work/taken"
for dll in vcruntime140 msvcp140 ucrtbase ntdll; do
  winedump -j export "$wine_dlls/$dll.dll" | awk '$1 ~ /^[0-9A-F]+$/ && $2 ~ /^[0-9]+$/ {print $3}' | sort -u > "$work/$dll.exports"
  {
    echo "; Names the win32-msvc build imports from $dll.dll (written by update-defs.sh)."
    echo "LIBRARY $dll.dll"
    echo "EXPORTS"
    awk -F'\t' 'NR == FNR {have[$1] = 1; next} FILENAME == ARGV[2] {taken[$1] = 1; next}
                ($1 in have) && !($1 in taken) {print "  " $2}' \
      "$work/$dll.exports" "$work/taken" "$work/wanted"
  } > "$here/$dll.def"
  awk -F'\t' 'NR == FNR {have[$1] = 1; next} ($1 in have) {print $1}' "$work/$dll.exports" "$work/wanted" >> "$work/taken"
  sort -u -o "$work/taken" "$work/taken"
done
# Left for the linker to make (SafeSEH table) or for the module's own code.
awk -F'\t' 'NR == FNR {taken[$1] = 1; next} !($1 in taken) {print "  not in any runtime DLL: " $2}' "$work/taken" "$work/wanted"
