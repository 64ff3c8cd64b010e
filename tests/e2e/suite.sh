# Sourced by the end-to-end suites' run.sh: what each does before its first
# case, said the way a suite ends ("N passed, N failed").

# A failure before any case ran: the reason, then the count.
suite_fail() {
  echo "$1"
  echo "0 passed, 1 failed"
  exit 1
}

# The build folder the first argument names (default build/linux), made
# absolute; sets `build`.
suite_build() {
  local arg="${1:-$here/../../../build/linux}"
  build="$(cd "$arg" 2>/dev/null && pwd)" ||
    suite_fail "no build folder: $arg (usage: run.sh BUILD_DIR [TestClass[.test_name] ...])"
}

# Every tool named is on the PATH.
suite_needs_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || suite_fail "missing tool: $tool (scripts/deps.sh installs it)"
  done
}
