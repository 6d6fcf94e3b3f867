# bash completion for sondrix: its options (read from `sondrix --help`) and
# file names. Names with the extensions of the kinds Sondrix knows come
# first; when none match, every file is offered.

_sondrix_music='669|a2m|a2t|abk|ac1d|ahx|amd|amf|ams|arch|bam|c67|cff|chan|coco|crb|d00|dbm|dfm|di|digi|dmf|dmo|dsm|dsym|dtm|emod|eu|far|fcm|fmt|fnk|fuchs|fuz|gdm|gmc|gt2|gtk|hrt|hsc|hsp|hvl|ice|imf|ims|it|j2b|kris|ksm|lax|liq|m15|mdl|med|mfp|mgt|mmd0|mmd1|mmd2|mmd3|mo3|mod|mp|mp1|mp2|mp3|mpa|mt2|mtm|mtr|musx|np|np1|np2|np3|nru|nst|ntp|okt|okta|p40|p41|p4x|p50|p60|p61|pac|pha|plm|pm|pm01|pm20|pm40|pmz|pp10|pp21|pp30|pru1|pru2|psm|pt36|ptm|pwr|qc|rad|rtm|s3m|sa2|sat|sb2|sfx|sfx2|skyt|st26|stim|stk|stm|stp|sts|stx|symmod|tdd|thx|tit|tp1|tp2|tp3|ult|uni|unic|unic2|wav|wn|wow|xad|xann|xm|xt|zen'

# The option spellings of the --help lines, cached per command.
_sondrix_options() {
    local command=$1 cache
    cache=_sondrix_options_$(printf %s "$command" | tr -c 'A-Za-z0-9' _)
    if [[ -z ${!cache-} ]]; then
        printf -v "$cache" %s "$("$command" --help 2>/dev/null | awk '
            /^Options:/ { inside = 1; next }
            inside && !NF { exit }
            inside && $1 ~ /^-/ && $1 != "-h," && $1 != "--" {
                for (i = 1; i <= NF && $i ~ /^--?[A-Za-z]/; i++) {
                    word = $i; sub(/,$/, "", word); sub(/=.*/, "=", word); print word
                }
            }')"
    fi
    printf '%s\n' "${!cache}"
}

_sondrix() {
    local cur=${COMP_WORDS[COMP_CWORD]} i
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] && break
    done
    local IFS=$'\n'
    if ((i == COMP_CWORD)) && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_sondrix_options "${COMP_WORDS[0]}")" -- "$cur"))
        [[ ${COMPREPLY[*]} == *= ]] && compopt -o nospace 2>/dev/null
        return 0
    fi
    compopt -o filenames 2>/dev/null
    local name extension names music=() other=()
    mapfile -t names < <(compgen -f -- "$cur")
    for name in "${names[@]}"; do
        extension=${name##*.}
        if [[ -d $name ]]; then
            music+=("$name")
        elif [[ $name == *.* && "|$_sondrix_music|" == *"|${extension,,}|"* ]]; then
            music+=("$name")
        else
            other+=("$name")
        fi
    done
    # Directories alone are no match: then any file may be meant.
    local found=0
    for name in "${music[@]}"; do [[ -d $name ]] || found=1; done
    if ((found)); then
        COMPREPLY=("${music[@]}")
    else
        COMPREPLY=("${music[@]}" "${other[@]}")
    fi
    return 0
}

complete -F _sondrix sondrix
