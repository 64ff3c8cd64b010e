#!/usr/bin/env bash
# Installs what is missing, builds both presets with warnings as errors,
# checks the format and runs clang-tidy over both programs, and runs every
# test: unit tests natively, under the sanitizers and under Wine,
# the fuzz targets for a fixed number of runs, the benchmarks once, and the
# end-to-end tests of both programs (the Linux one on X11, on sway and on
# GNOME Shell); and that the lists of packages and the tests' locales are
# whole, in a minimal Debian 12 chroot.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
jobs="$(nproc)"
fuzz_runs="${QUORVELLE_FUZZ_RUNS:-20000}"

step() { printf '\n=== %s ===\n' "$*"; }

step "dependencies"
scripts/deps.sh

step "linux: build"
cmake --preset linux -DQUORVELLE_WERROR=ON
cmake --build --preset linux -j "$jobs"
step "linux: unit tests"
ctest --preset linux

step "windows-mingw: build"
cmake --preset windows-mingw -DQUORVELLE_WERROR=ON
cmake --build --preset windows-mingw -j "$jobs"
step "format and static checks: clang-format, clang-tidy on both programs"
scripts/lint.sh

step "windows-mingw: unit tests under Wine"
# No display: the console tests need none, and the Win32 layer's tests
# make their windows on Wine's null graphics driver.
env -u DISPLAY -u WAYLAND_DISPLAY ctest --preset windows-mingw

step "sanitizers and fuzz targets"
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
build/fuzz/tests/quorvelle_unit_tests --gtest_brief=1
for target in fuzz_hotkey_text fuzz_ini fuzz_ini_file fuzz_parse_inset fuzz_lock_settings fuzz_autostart_entry; do
  corpus="$(mktemp -d)"
  cp tests/fuzz/corpus/"$target"/* "$corpus"/
  echo "$target: $fuzz_runs runs"
  build/fuzz/tests/"$target" -runs="$fuzz_runs" -max_len=4096 -print_final_stats=0 "$corpus" 2>&1 | tail -1
  rm -rf "$corpus"
done

step "benchmarks (figures only)"
build/linux/tests/quorvelle_bench --benchmark_min_time=0.05

step "packages: the Debian package and the Windows zip"
QUORVELLE_JOBS="$jobs" packaging/check-linux-package.sh
QUORVELLE_JOBS="$jobs" packaging/check-windows-package.sh

step "from nothing: a minimal Debian 12, deps.sh, the checks, the Windows unit tests, the Install commands"
QUORVELLE_JOBS=4 tests/from-nothing/run.sh

status=0
# sway and GNOME right after the Linux suite: the same build, on a headless
# sway and a headless GNOME Shell.
for platform in linux sway gnome win32; do
  runner="tests/e2e/$platform/run.sh"
  if [[ -x "$runner" ]]; then
    build="build/linux"
    [[ $platform == win32 ]] && build="build/windows-mingw"
    step "end-to-end: $platform"
    "$runner" "$root/$build" || status=1
  fi
done
exit "$status"
