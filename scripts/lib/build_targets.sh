# build_targets DIR: the targets a build folder knows, one a line, whichever
# generator made it (Ninja by the presets, Makefiles by hand).
build_targets() {
  if [ -f "$1/build.ninja" ]; then
    ninja -C "$1" -t targets all | sed -n 's/^\([A-Za-z0-9_]*\): phony$/\1/p' | grep -v '^cmake_'
  else
    cmake --build "$1" --target help | sed -n 's/^\.\.\. \([A-Za-z0-9_]*\).*/\1/p'
  fi
}
