#!/usr/bin/env bash
# Format and static checks over the whole tree: clang-format as .clang-format
# says, clang-tidy as .clang-tidy says on the portable code and both
# programs. Needs the linux and windows-mingw builds' compile databases.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

echo "clang-format"
git ls-files -co --exclude-standard '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

tidy() {
  # run-clang-tidy prints every file's command; only findings matter here.
  local log
  log="$(mktemp)"
  if ! run-clang-tidy -quiet -j "$jobs" "$@" >"$log" 2>&1; then
    sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '(error|warning):' | sort -u
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}

echo "clang-tidy: portable code and the Linux program"
tidy -p build/linux "$PWD/(core|form|hotkeys|lock|settings|tray|text|linux)/.*\.cpp$"

echo "clang-tidy: the Windows program"
# clang reads the MinGW build's commands as they are, with the cross
# compiler's own C++ library headers in place of the host's.
mingw_includes=()
while read -r dir; do
  mingw_includes+=("-extra-arg=-isystem$dir")
done < <(echo | x86_64-w64-mingw32-g++-win32 -E -x c++ - -v 2>&1 |
  sed -n '/#include <...> search starts here/,/End of search/p' | grep '^ /' | sed 's/^ //' |
  grep -v -E 'include-fixed$|/include$')
mingw_includes+=("-extra-arg=-isystem/usr/x86_64-w64-mingw32/include")
tidy -p build/windows-mingw -extra-arg=--target=x86_64-w64-mingw32 -extra-arg=-nostdinc++ "${mingw_includes[@]}" \
  "$PWD/(win32|settings/win32)/.*\.cpp$"
echo "lint: clean"
