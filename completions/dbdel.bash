# bash completion for dbdel.
#
# Options complete, and DIR completes as a directory. The argument of
# --remove completes the names in use of the DIR on the line (wherever it
# stands) or of the current directory, as `dbdel --list` writes them, quoted
# so that the shell passes each exactly as listed; --remove-record completes
# the records in use (`dbdel --list --records`), and --undo-record the
# records of removals not yet undone (`dbdel --history --json`); names are
# listed in the code page the line gives (--codepage N, -C N) or
# DBDEL_CODEPAGE gives, and --codepage completes the numbers dbdel accepts.
# A list or a journal that cannot be read completes nothing and prints
# nothing.

# The options, and those of them that take an argument in the next word.
_dbdel_options='--help --version --restore-screen --list --records --json --remove --remove-record --yes --dry-run
  --verbose --wait --undo --undo-record --history --all --no-journal --codepage -h -V -r -y -n -v -C'
_dbdel_argument_options=' --remove --remove-record --wait --undo-record --codepage '
# The code pages dbdel accepts.
_dbdel_code_pages='437 737 775 850 852 855 857 860 861 862 863 865 866 869'

# _dbdel_long_option WORD: the long option WORD names, as getopt_long reads
# an abbreviation (exact, or the only option it begins), in REPLY; else WORD.
_dbdel_long_option() {
  local option found=
  REPLY=$1
  for option in $_dbdel_options; do
    [[ $option == --* && $option == "$1"* ]] || continue
    if [[ $option == "$1" ]]; then return; fi
    if [[ -n $found ]]; then return; fi
    found=$option
  done
  [[ -n $found ]] && REPLY=$found
}

# _dbdel_dequote WORD: the text the shell would make of WORD as typed so far
# (quotes, backslashes and a leading ~/ taken as the shell takes them), in
# REPLY; an open quote counts as closed at the end. Where one is open, it is
# in _dbdel_open_quote, and the text before it in _dbdel_before_quote.
_dbdel_dequote() {
  local word=$1 out= quote= c i
  _dbdel_before_quote=
  for ((i = 0; i < ${#word}; i++)); do
    c=${word:i:1}
    if [[ $quote == "'" ]]; then
      if [[ $c == "'" ]]; then quote=; else out+=$c; fi
    elif [[ $quote == '"' ]]; then
      if [[ $c == '"' ]]; then
        quote=
      elif [[ $c == '\' && ${word:i+1:1} == [\"\\\$\`] ]]; then
        out+=${word:i+1:1}
        ((i++))
      else
        out+=$c
      fi
    elif [[ $c == "'" || $c == '"' ]]; then
      quote=$c
      _dbdel_before_quote=$out
    elif [[ $c == '\' ]]; then
      out+=${word:i+1:1}
      ((i++))
    else
      out+=$c
    fi
  done
  if [[ $word == '~' ]]; then
    out=$HOME
  elif [[ $word == '~/'* ]]; then
    out=$HOME${out:1}
  fi
  _dbdel_open_quote=$quote
  REPLY=$out
}

# _dbdel_scan: reads COMP_WORDS. Sets _dbdel_dir to the DIR operand
# (dequoted; empty when there is none but the word being completed),
# _dbdel_code_page to the code page the line gives (empty: none),
# _dbdel_role to what the word being completed is (option, operand, or the
# argument of the long option in _dbdel_for), and _dbdel_prefix to what of
# that word comes before the argument ("--remove=" when = is not a word
# break).
_dbdel_scan() {
  local i word pending= glue= options_end= role
  _dbdel_dir= _dbdel_role= _dbdel_for= _dbdel_prefix= _dbdel_code_page=
  for ((i = 1; i < ${#COMP_WORDS[@]}; i++)); do
    word=${COMP_WORDS[i]}
    role=
    if [[ -n $pending && $word == = && -z $glue ]]; then
      glue=1 # --option=ARGUMENT, split at the =
      if ((i == COMP_CWORD)); then _dbdel_role=argument _dbdel_for=$pending pending= glue=; fi
      continue
    elif [[ -n $pending ]]; then
      if ((i == COMP_CWORD)); then
        _dbdel_role=argument _dbdel_for=$pending
      elif [[ $pending == --codepage ]]; then
        _dbdel_dequote "$word"
        _dbdel_code_page=$REPLY
      fi
      pending= glue=
      continue
    elif [[ -z $options_end && $word == -- ]]; then
      options_end=1
      role=option
    elif [[ -z $options_end && $word == --* ]]; then
      role=option
      _dbdel_long_option "${word%%=*}"
      if [[ $word == *=* ]]; then
        if ((i == COMP_CWORD)) && [[ $_dbdel_argument_options == *" $REPLY "* ]]; then
          _dbdel_role=argument _dbdel_for=$REPLY _dbdel_prefix=${word%%=*}=
          continue
        fi
        if [[ $REPLY == --codepage ]]; then
          _dbdel_dequote "${word#*=}"
          _dbdel_code_page=$REPLY
        fi
      elif [[ $_dbdel_argument_options == *" $REPLY "* ]]; then
        ((i == COMP_CWORD)) || pending=$REPLY
      fi
    elif [[ -z $options_end && $word == -?* ]]; then
      role=option
      # -C takes the rest of its word, else the next one.
      if [[ $word == -*C ]]; then
        ((i == COMP_CWORD)) || pending=--codepage
      elif [[ $word == -*C?* && $i != "$COMP_CWORD" ]]; then
        _dbdel_dequote "${word#*C}"
        _dbdel_code_page=$REPLY
      fi
    else
      role=operand
    fi
    if ((i == COMP_CWORD)); then
      _dbdel_role=$role
    elif [[ $role == operand && -z $_dbdel_dir ]]; then
      _dbdel_dequote "$word"
      _dbdel_dir=$REPLY
    fi
  done
}

# _dbdel_quote TEXT: TEXT, which the word being completed begins, as what
# replaces that word: after the quote the word left open (the shell's
# completion replaces only what follows it), and that quote closed; or
# escaped where none is open. _dbdel_dequote has read the word.
_dbdel_quote() {
  local text=${1:${#_dbdel_before_quote}}
  case $_dbdel_open_quote in
    "'") REPLY=${text//"'"/"'\\''"}"'" ;;
    '"')
      text=${text//\\/\\\\}
      text=${text//\"/\\\"}
      text=${text//\$/\\\$}
      REPLY=${text//\`/\\\`}'"'
      ;;
    *) printf -v REPLY '%q' "$1" ;;
  esac
}

# _dbdel_offer WORD: sets COMPREPLY to the lines of standard input that begin
# with what WORD says, each once and quoted as WORD needs.
_dbdel_offer() {
  local line
  local -A seen=()
  _dbdel_dequote "$1"
  local typed=$REPLY
  COMPREPLY=()
  while IFS= read -r line; do
    [[ $line == "$typed"* && -z ${seen[x$line]} ]] || continue
    seen[x$line]=1
    _dbdel_quote "$line"
    [[ -z $_dbdel_open_quote ]] && REPLY=$_dbdel_prefix$REPLY
    COMPREPLY+=("$REPLY")
  done
}

# The records of removals not yet undone, from the journal's JSON: the
# "record" of each object whose "outcome" is done, erased or cut off.
_dbdel_undo_records() {
  dbdel --history --json -- "$@" 2>/dev/null |
    grep -oE '"([^"\\]|\\.)*"|-?[0-9]+|[][{}:,]' |
    awk '/^[[{]$/ { if (++depth == 2) { record = ""; outcome = "" } }
      last == ":" && depth == 2 { if (key == "\"record\"") record = $0; if (key == "\"outcome\"") outcome = $0 }
      /^[]}]$/ { if (depth == 2 && record ~ /^[0-9]+$/ && outcome ~ /^"(done|erased|cut off)"$/) print record; depth-- }
      $0 == ":" { key = last }
      { last = $0 }'
}

_dbdel() {
  local cur=${COMP_WORDS[COMP_CWORD]} REPLY
  local _dbdel_dir _dbdel_role _dbdel_for _dbdel_prefix _dbdel_open_quote _dbdel_before_quote _dbdel_code_page
  local -a dir=() page=()
  _dbdel_scan
  [[ -n $_dbdel_dir ]] && dir=("$_dbdel_dir")
  [[ -n $_dbdel_code_page ]] && page=(--codepage "$_dbdel_code_page")
  [[ $_dbdel_role == argument && -n $_dbdel_prefix ]] && cur=${cur#*=}
  [[ $cur == = ]] && cur=
  COMPREPLY=()
  case $_dbdel_role:$_dbdel_for in
    argument:--remove) _dbdel_offer "$cur" < <(dbdel --list "${page[@]}" -- "${dir[@]}" 2>/dev/null) ;;
    argument:--remove-record)
      _dbdel_offer "$cur" < <(dbdel --list --records -- "${dir[@]}" 2>/dev/null | cut -f1)
      ;;
    argument:--undo-record) _dbdel_offer "$cur" < <(_dbdel_undo_records "${dir[@]}") ;;
    argument:--codepage) mapfile -t COMPREPLY < <(compgen -W "$_dbdel_code_pages" -- "$cur") ;;
    argument:*) ;;
    option:*) mapfile -t COMPREPLY < <(compgen -W "$_dbdel_options" -- "$cur") ;;
    *)
      # The directories that begin with the text typed, quoted by the shell
      # as file names (compgen -d would take the quotes off a second time).
      compopt -o filenames 2>/dev/null
      _dbdel_dequote "$cur"
      local directory
      for directory in "$REPLY"*/; do
        [[ -d $directory ]] && COMPREPLY+=("${directory%/}")
      done
      ;;
  esac
}

complete -F _dbdel dbdel
