# Sourced by the benchmark scripts: build_if_stale BUILD_DIR TARGET... builds the targets only when something
# they depend on changed, and never re-runs CMake's configure step when nothing asks for it.
#
# `cmake --build` cannot tell: the source globs are re-checked on every build, and a dry run (`ninja -n`)
# then shows the configure step as pending every time, hiding whether the targets themselves are current.
# So each part is checked on its own, without writing anything into the build directory:
#  - the globbed source lists, by CMake's own check script, run on a copy that reports instead of touching
#    its stamp;
#  - the build files, against every input CMake's regeneration step names (CMakeLists, CMakeCache...);
#  - the targets, by a dry run through a link to build.ninja under another name, which ninja does not
#    regenerate first.
build_if_stale() {
  local build=$1
  shift
  local scratch
  scratch=$(mktemp -d)
  local stale=
  if [[ ! -f $build/build.ninja ]]; then
    stale="no build.ninja in $build"
  fi
  if [[ -z $stale && -f $build/CMakeFiles/VerifyGlobs.cmake ]]; then
    sed 's/^ *file(TOUCH_NOCREATE .*)$//' "$build/CMakeFiles/VerifyGlobs.cmake" >"$scratch/globs.cmake"
    if cmake -P "$scratch/globs.cmake" 2>&1 | grep -q 'GLOB mismatch'; then
      stale="a source file was added or removed"
    fi
  fi
  if [[ -z $stale ]]; then
    local input
    while read -r input; do
      [[ -z $input || $input == '|' ]] && continue
      [[ $input == /* ]] || input=$build/$input
      if [[ $input -nt $build/build.ninja ]]; then
        stale="$input changed"
        break
      fi
    done < <(sed -n 's/^build build\.ninja: RERUN_CMAKE //p' "$build/build.ninja" | tr ' ' '\n')
  fi
  if [[ -z $stale ]]; then
    ln -s "$(cd "$build" && pwd)/build.ninja" "$scratch/targets.ninja"
    if ninja -C "$build" -f "$scratch/targets.ninja" -n "$@" | grep -q '^\['; then
      stale="the targets are out of date"
    fi
  fi
  rm -rf "$scratch"
  if [[ -n $stale ]]; then
    echo "Building $* ($stale)" >&2
    cmake --build "$build" --target "$@" >/dev/null
  fi
}
