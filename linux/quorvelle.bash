# bash completion for quorvelle: its options, one at a time.
_quorvelle() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    ((COMP_CWORD == 1)) || return 0
    mapfile -t COMPREPLY < <(compgen -W '--minimized --toggle --lock --unlock --show --exit --help --version -h -V' -- "$cur")
}
complete -F _quorvelle quorvelle
