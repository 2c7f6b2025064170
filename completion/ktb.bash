# shellcheck shell=bash
# Bash completion of the key-table tools: options, interface words and the files each program
# takes. One file for every program; the others' names are links to it, so bash-completion
# loads it on the first use of any of them.

# The word being completed, taken from the line itself: bash splits "/COM1:9600" at the colon,
# the programs do not.
_ktb_words() {
    local line=${COMP_LINE:0:COMP_POINT}
    cur=${line##*[[:space:]]}
    line=${line%"$cur"}
    line=${line%"${line##*[![:space:]]}"}
    prev=${line##*[[:space:]]}
    [ "$line" = "${line%[[:space:]]*}" ] && first=1 || first=0
    [ "$line" = "$prev" ] && prev=
}

# Adds the words of $1 that start with the current word.
_ktb_add_words() {
    local w
    for w in $1; do
        [[ $w == "$cur"* ]] && COMPREPLY+=("$w")
    done
}

# Adds the files whose extension is one of $@ (any case of letters), and directories.
_ktb_add_files() {
    local ext lower upper pattern c
    for ext in "$@"; do
        lower=${ext,,} upper=${ext^^} pattern=
        for ((c = 0; c < ${#ext}; c++)); do
            pattern+="[${lower:c:1}${upper:c:1}]"
        done
        mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -X "!*.$pattern" -- "$cur")
    done
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -d -- "$cur")
}

# Adds every file and directory.
_ktb_add_any_file() {
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -- "$cur")
}

# The formats of a serial port word once it holds its colon: /COM1:9600,O,8,1, and the
# learning marks /COM1:? and /COM1:*.
_ktb_add_com() {
    [[ $cur == /[Cc][Oo][Mm][12]:* ]] || return 0
    local port=${cur:1:4} rate formats
    formats="/$port:? /$port:*"
    for rate in 38400 19200 9600 4800 2400 1200 600 300; do
        formats+=" /$port:$rate,O,8,1"
    done
    _ktb_add_words "$formats"
}

# Bash replaces only the part of the word after its last colon or equals sign: cut the
# replies to that part.
_ktb_finish() {
    local head=${cur%"${cur##*[:=]}"} i
    [ -n "$head" ] || return 0
    for i in "${!COMPREPLY[@]}"; do
        COMPREPLY[i]=${COMPREPLY[i]#"$head"}
        # The word itself ("/COM1:" while completing "/COM1:") has nothing left to add.
        [ -n "${COMPREPLY[i]}" ] || unset 'COMPREPLY[i]'
    done
    COMPREPLY=("${COMPREPLY[@]}")
}

# Completes for a program whose options start with "/" or "-" and that takes files with the
# extensions $2...: options for a word that starts like one, serial formats, file names. A
# word with a second "/" is a path, and "/" alone may start one too. After "/S:" comes the
# backup's path, any file or directory.
_ktb_dos() {
    local options=$1
    shift
    if [[ $options == */S:* && $cur == /[Ss]:* ]]; then
        local head=${cur:0:3} path=${cur:3} f
        while IFS= read -r f; do COMPREPLY+=("$head$f"); done < <(compgen -f -- "$path")
        return
    fi
    if [[ $cur == /*/* ]]; then
        _ktb_add_files "$@"
        return
    fi
    [[ $options == */COM* ]] && _ktb_add_com
    [[ -z $cur || $cur == [/-]* ]] && _ktb_add_words "$options --help --version"
    [[ $cur == -* ]] || _ktb_add_files "$@"
}

# The checker's rules that --disable takes: the names `ktbc --list-rules` prints after its
# heading of the checker rules.
_ktb_rules() {
    "${COMP_LINE%% *}" --list-rules 2>/dev/null |
        awk '/^checker rules/ { on = 1; next } on && /^  [a-z]/ { print $1 }'
}

_ktb_ktbc() {
    local cur prev first
    _ktb_words
    COMPREPLY=()
    local mode=compile
    [[ " $COMP_LINE " == *" --decompile "* ]] && mode=decompile
    [[ " $COMP_LINE " == *" --check "* ]] && mode=check
    if [[ $prev == -o && $mode == decompile ]]; then
        _ktb_add_files kts txt
    elif [[ $prev == --disable && $mode == check ]]; then
        _ktb_add_words "$(_ktb_rules)"
    elif [[ $prev == --max-diagnostics && $mode == check ]]; then
        _ktb_add_words "0 100 1000"
    elif ((first)) && [[ $cur == -* ]]; then
        _ktb_add_words "--decompile --check --strict --list-rules --help --version"
    elif [[ $mode == decompile ]]; then
        [[ $cur == -* ]] && _ktb_add_words "-o --same-table"
        [[ $cur == -* ]] || _ktb_add_files ktb
    elif [[ $mode == check && $cur == --disable=* ]]; then
        local rule rules=""
        for rule in $(_ktb_rules); do rules+=" --disable=$rule"; done
        _ktb_add_words "$rules"
    elif [[ $mode == check && $cur == -* ]]; then
        _ktb_add_words "--werror --disable --format=text --format=json --format=sarif
            --max-diagnostics"
    elif [[ $cur != -* ]]; then
        _ktb_add_files kts txt
    fi
    _ktb_finish
}

_ktb_ktbedit() {
    local cur prev first
    _ktb_words
    COMPREPLY=()
    _ktb_dos "/US /GR /FR /UK /SG /SF /IT /SP /E /A /P /W /COM1: /COM2: /M /X /J /I /C /K /! /? /H" ktb
    _ktb_finish
}

_ktb_kbcopy() {
    local cur prev first
    _ktb_words
    COMPREPLY=()
    _ktb_dos "/V /W /X /S /S: /COM1: /COM2: /? /H" ktb
    _ktb_finish
}

_ktb_ktbcopy() {
    local cur prev first
    _ktb_words
    COMPREPLY=()
    _ktb_dos "/X /S /S: /COM1: /COM2: /? /H" ktb
    _ktb_finish
}

_ktb_ktbread() {
    local cur prev first
    _ktb_words
    COMPREPLY=()
    _ktb_dos "/COM1: /COM2: /? /H" ktb
    _ktb_finish
}

_ktb_kbread() {
    local cur prev first
    _ktb_words
    COMPREPLY=()
    _ktb_dos "/@ /? /H" ktb
    _ktb_finish
}

_ktb_kbsend() {
    local cur prev first
    _ktb_words
    COMPREPLY=()
    # The words are command bytes: only the options are offered, and with --firmware the
    # serial ports.
    if [[ " $COMP_LINE " == *" --firmware "* ]]; then
        _ktb_add_com
        [[ -z $cur || $cur == [/-]* ]] && _ktb_add_words "/W /COM1: /COM2:"
    elif [[ -z $cur || $cur == [/-]* ]]; then
        _ktb_add_words "/W /? /H --firmware --help --version"
    fi
    _ktb_finish
}

_ktb_ktbinfo() {
    local cur prev first
    _ktb_words
    COMPREPLY=()
    # The form is set by the first word; the words after it are counted to know which one is
    # being completed.
    local words mode
    read -ra words <<<"${COMP_LINE:0:COMP_POINT}"
    [[ -n $cur ]] && unset 'words[${#words[@]}-1]'
    mode=${words[1]:-}
    local position=$((${#words[@]} - 2))
    if ((first)); then
        [[ $cur == -* ]] && _ktb_add_words "-s -n -l --svg --legends --help --version"
        [[ $cur == -* ]] || _ktb_add_files ktb
    elif [[ $mode == --svg || $mode == --legends ]]; then
        # The table, then the drawing; the sheet's options anywhere after the table.
        if [[ $prev == --paper ]]; then
            _ktb_add_words "a4 letter"
        elif [[ $prev == --key-mm ]]; then
            _ktb_add_words "12 15 18 20 25"
        elif [[ $mode == --legends && $cur == -* ]] && ((position >= 1)); then
            _ktb_add_words "--key-mm --paper"
        elif ((position == 0)); then
            _ktb_add_files ktb kts
        elif ((position == 1)); then
            _ktb_add_files svg
        fi
    elif [[ $mode == -n ]] && ((position == 0)); then
        _ktb_add_words "0 1 2 3 4 5 6 7 8 9"
    elif [[ $mode == -l ]] && ((position == 1)); then
        _ktb_add_files kts txt
    elif [[ $mode == -[snl] ]] && ((position <= 1)); then
        _ktb_add_files ktb
    fi
    _ktb_finish
}

_ktb_ktbdiff() {
    local cur prev first
    _ktb_words
    COMPREPLY=()
    local words
    read -ra words <<<"${COMP_LINE:0:COMP_POINT}"
    [[ -n $cur ]] && unset 'words[${#words[@]}-1]'
    if [[ $cur == -* ]]; then
        _ktb_add_words "--quiet --svg --help --version"
    elif [[ ${words[1]:-} == --svg ]] && ((${#words[@]} == 4)); then
        # KTBDIFF --svg A B: the drawing.
        _ktb_add_files svg
    else
        _ktb_add_files ktb kts txt
    fi
    _ktb_finish
}

_ktb_kbemu() {
    local cur prev first
    _ktb_words
    COMPREPLY=()
    case $prev in
        --socket | --eeprom) _ktb_add_any_file ;;
        --image) _ktb_add_files ktb ;;
        --format) _ktb_add_words "38400,O,8,1 19200,O,8,1 9600,O,8,1 9600,E,8,1 9600,N,8,1 4800,O,8,1 2400,O,8,1 1200,O,8,1 600,O,8,1 300,O,8,1" ;;
        --firmware | --model | --capacity | --drop-ack | --resend | --silence | --garble | \
            --slow | --line-errors | --hang-up) ;;
        *)
            _ktb_add_words "--socket --pty --cable --format --firmware --model --capacity
                --image --eeprom --ordinary --verbose --drop-ack --resend --silence --garble
                --slow --line-errors --hang-up --help --version"
            ;;
    esac
    _ktb_finish
}

complete -o filenames -F _ktb_ktbc ktbc
complete -o filenames -F _ktb_ktbedit KTBEDIT ktbedit
complete -o filenames -F _ktb_kbcopy KBCOPY kbcopy
complete -o filenames -F _ktb_ktbcopy KTBCOPY ktbcopy KTBCOPY-LED ktbcopy-led
complete -o filenames -F _ktb_ktbread KTBREAD ktbread
complete -o filenames -F _ktb_kbread KBREAD kbread
complete -o filenames -F _ktb_kbsend KBSEND kbsend
complete -o filenames -F _ktb_ktbinfo KTBINFO ktbinfo
complete -o filenames -F _ktb_ktbdiff KTBDIFF ktbdiff
complete -o filenames -F _ktb_kbemu KBEMU kbemu
