#!/usr/bin/env bash
# The bash completion offers exactly the options the program's help lists,
# for the first word only, and narrows them by what is typed.
set -euo pipefail
program="$1"
completion="$2"
# shellcheck source=/dev/null
source "$completion"
fail() { echo "bash completion: $*" >&2; exit 1; }

complete_at() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _quorvelle
  printf '%s\n' "${COMPREPLY[@]}" | grep . | sort | paste -sd' ' || true
}
listed="$(env -u DISPLAY "$program" --help | grep -oE '^ +(-[A-Za-z], )?--[a-z]+' | tr ', ' '\n\n' | grep . | sort | paste -sd' ')"
[[ -n $listed ]] || fail "the help lists no option"
offered="$(complete_at quorvelle "")"
[[ $offered == "$listed" ]] || fail "offers '$offered', the help lists '$listed'"
[[ $(complete_at quorvelle --t) == "--toggle" ]] || fail "--t gives '$(complete_at quorvelle --t)'"
[[ $(complete_at quorvelle --un) == "--unlock" ]] || fail "--un does not give --unlock"
[[ -z $(complete_at quorvelle --lock "") ]] || fail "a second option is offered"
echo "bash completion: $offered"
