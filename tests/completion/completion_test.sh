#!/usr/bin/env bash
# completion_test.sh SHELL PATH-TO-DBDEL PATH-TO-DBDEL-FILES: the completion
# of completions/ for SHELL (bash, zsh or fish) against that program, in a
# scratch directory whose names hold blanks and quotes.
#
# bash: its completion function is driven through COMP_WORDS and COMP_CWORD,
# with DIR before and after the option; each name offered, read back as the
# shell reads the word, is exactly the name --list writes. zsh: its script
# parses (-n). fish: its script parses, and its offers are checked with DIR
# before the option. Exit 77, "skipped", where SHELL is not installed.
set -u
export LC_ALL=C.UTF-8
here=$(cd "$(dirname "$0")" && pwd)
completions=$(cd "$here/../../completions" && pwd)
shell=$1
dbdel=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
dbdel_files=$3
if ! command -v "$shell" >/dev/null; then
  echo "completion: $shell skipped (not installed)"
  exit 77
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/dbdel-completion.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
  echo "FAIL completion ($shell): $*"
  failed=1
}

# The program as `dbdel` on PATH. Where it has no --history yet, a stand-in
# answers --history --json with a journal of every outcome (and keeps its
# arguments) and hands everything else to the program.
mkdir "$scratch/bin"
if "$dbdel" --history --json -- "$scratch" >/dev/null 2>&1; then
  ln -s "$dbdel" "$scratch/bin/dbdel"
  journal=real
else
  journal=stand-in
  cat >"$scratch/bin/dbdel" <<EOF
#!/usr/bin/env bash
if [ "\$1" != --history ]; then exec '$dbdel' "\$@"; fi
printf '%s\n' "\$@" >'$scratch/history-arguments'
cat <<'JSON'
[{"id": "a", "record": 3, "name": "THREE", "outcome": "done", "list_kept": false},
 {"id": "b", "record": 5, "name": "FIVE", "outcome": "erased", "list_kept": true},
 {"id": "c", "record": 7, "name": "SEVEN", "outcome": "cut off", "list_kept": false},
 {"id": "d", "record": 4, "name": "{\"record\": 9, \"outcome\": \"done\"}", "outcome": "failed"},
 {"id": "e", "record": 6, "name": "SIX", "outcome": "undone", "extra": {"record": 8, "outcome": "done"}},
 {"id": "f", "record": 3, "name": "THREE", "outcome": "done"}]
JSON
EOF
  chmod +x "$scratch/bin/dbdel"
fi
export PATH="$scratch/bin:$PATH"
export DBDEL_JOURNAL="$scratch/journal"

# The data directory and its list: names with blanks, quotes and the shell's
# own characters, one of them twice.
data_name="it's \"data\" dir"
data="$scratch/site/$data_name"
mkdir -p "$data" "$scratch/site/other dir" "$scratch/site/unreadable"
names=(ALPHA "TWO WORDS" "IT'S" 'SAY "HI"' 'A$B\C*' ALPHA2 '~TILDE' ALPHA)
"$dbdel_files" dblist "$data/DBList" "${names[@]}" || fail "dbdel-files"
: >"$scratch/site/unreadable/DBList" # shorter than a record: a failure to read
# Names written under code page 852: ČRNA, ŽITO, ĆEVAPI.
mkdir "$scratch/cp852"
"$dbdel_files" dblist "$scratch/cp852/DBList" $'\xacRNA' $'\xa6ITO' $'\x8fEVAPI' || fail "dbdel-files, 852"
cp852_names=$(printf '%s\n' ČRNA ĆEVAPI ŽITO | sort)
# The numbers --codepage accepts, as dbdel's own usage error lists them.
accepted=$("$dbdel" --codepage x 2>&1 | sed -n 's/.*(accepted: \(.*\))$/\1/p' | sed 's/, /\n/g')
cd "$scratch/site" || exit 1
dir_q=$(printf '%q' "$data_name")
all=$(printf '%s\n' "${names[@]}" | sort -u)

if [ "$shell" = bash ]; then

  # offers WORD...: COMPREPLY, one a line, for the words with COMP_CWORD naming
  # the word marked by a leading @ (its text is the rest), run in a bash of its
  # own; the completion's stderr goes to "$scratch/stderr".
  offers() {
    local -a words=() quoted=()
    local cword=-1 i
    for ((i = 1; i <= $#; i++)); do
      words+=("${!i}")
      if [[ ${!i} == @* ]]; then
        cword=$i
        words[i - 1]=${words[i - 1]#@}
      fi
    done
    for i in "${words[@]}"; do quoted+=("$(printf '%q' "$i")"); done
    bash -c ". '$completions/dbdel.bash'; COMP_WORDS=(dbdel ${quoted[*]}); COMP_CWORD=$cword
      _dbdel; printf '%s\n' \"\${COMPREPLY[@]}\"" 2>"$scratch/stderr"
  }

  # The word that replaces the one being completed, as the shell reads it:
  # OPENED is the text before the reply (an opening quote, or nothing).
  read_back() { eval "printf '%s\n' $1$2"; }

  # expect_names WORD_BEFORE_QUOTE WORDS...: the offers, read back, are every
  # name beginning with what the marked word holds, each once.
  expect_names() {
    local opened=$1 want got line
    shift
    want=$(printf '%s\n' "${@: -1}")
    got=$(offers "${@:1:$#-1}" | while IFS= read -r line; do read_back "$opened" "$line"; done | sort)
    [ "$got" = "$want" ] || fail "dbdel $*: offered $(offers "${@:1:$#-1}" | tr '\n' '|') read back as '$got'"
  }

  # DIR before and after the option, typed with backslashes or in quotes.
  expect_names "" "$dir_q" --remove @ "$all"
  expect_names "" --remove @ "\"$(printf '%s' "$data_name" | sed 's/["\\$`]/\\&/g')\"" "$all"
  expect_names "" --remove @ "'${data_name//\'/\'\\\'\'}'" "$all"
  expect_names "" --remove @ "../site/$dir_q" "$all"
  # What the word holds so far: unquoted, in double quotes, in single quotes.
  expect_names "" "$dir_q" --remove @A "$(printf '%s\n' 'A$B\C*' ALPHA ALPHA2)"
  expect_names "" "$dir_q" --remove @TWO\\\  "TWO WORDS"
  expect_names '"' "$dir_q" --remove '@"S' 'SAY "HI"'
  expect_names "'" --remove "@'I" "$dir_q" "IT'S"
  expect_names "" "$dir_q" --remove @\\~ "~TILDE"
  expect_names "" "$dir_q" --remove @~T "~TILDE"
  # --remove=NAME, which the shell splits at the =.
  expect_names "" "$dir_q" --remove = @TW "TWO WORDS"
  expect_names "" --remove @= "$dir_q" "$all"
  # An option's argument that looks like DIR is not DIR; -- ends the options.
  expect_names "" --wait 5 "$dir_q" --remove @SAY 'SAY "HI"'
  expect_names "" --remove-record 2 --remove @SAY -- "$dir_q" 'SAY "HI"'

  [ "$(offers "$dir_q" --remove-record @ | tr '\n' ' ')" = "1 2 3 4 5 6 7 8 " ] ||
    fail "--remove-record: $(offers "$dir_q" --remove-record @ | tr '\n' ' ')"
  [ "$(offers --remove-record @1 "$dir_q" | tr '\n' ' ')" = "1 " ] || fail "--remove-record 1"

  # Nothing where there is nothing to read, and nothing said about it.
  for where in "" unreadable "no such dir"; do
    [ -z "$(offers --remove @ ${where:+"$(printf '%q' "$where")"})" ] || fail "--remove in '$where' offered names"
    [ ! -s "$scratch/stderr" ] || fail "--remove in '$where' printed: $(cat "$scratch/stderr")"
    [ -z "$(offers --remove-record @ ${where:+"$(printf '%q' "$where")"})" ] || fail "--remove-record in '$where'"
  done
  [ -z "$(offers --wait @)" ] || fail "--wait offered something"

  # Removals not yet undone, from the journal of DIR.
  undo=$(offers "$dir_q" --undo-record @ | tr '\n' ' ')
  if [ "$journal" = stand-in ]; then
    [ "$undo" = "3 5 7 " ] || fail "--undo-record offered '$undo'"
    [ "$(tr '\n' ' ' <"$scratch/history-arguments")" = "--history --json -- $data_name " ] ||
      fail "--history was asked with: $(cat "$scratch/history-arguments")"
  fi
  echo "completion: --undo-record tested with the $journal journal"

  # Options, abbreviated or not, and DIR as a directory.
  [ "$(offers @--rem | tr '\n' ' ')" = "--remove --remove-record " ] || fail "--rem: $(offers @--rem)"
  [ "$(offers @--no | tr '\n' ' ')" = "--no-journal " ] || fail "--no"
  [ "$(offers @--undo | tr '\n' ' ')" = "--undo --undo-record " ] || fail "--undo"
  [ "$(offers --list @ | sort | tr '\n' '|')" = "it's \"data\" dir|other dir|unreadable|" ] ||
    fail "directories: $(offers --list @ | tr '\n' '|')"
  [ "$(offers --remove X @"\"it's" | tr '\n' '|')" = "it's \"data\" dir|" ] || fail "a directory in quotes"
  [ "$(offers @"it\\'s\\ \\\"d" | tr '\n' '|')" = "it's \"data\" dir|" ] || fail "a directory with backslashes"

  # Names in the code page of the line, or of DBDEL_CODEPAGE; the line's wins.
  for line in "--codepage 852" "--codepage=852" "--code 852" "-C 852" "-C852" "-yC 852"; do
    got=$(offers $line ../cp852 --remove @ | sort)
    [ "$got" = "$cp852_names" ] || fail "dbdel $line --remove: $got"
  done
  got=$(DBDEL_CODEPAGE=852 offers ../cp852 --remove @Ž)
  [ "$got" = "ŽITO" ] || fail "DBDEL_CODEPAGE=852 --remove Ž: $got"
  got=$(DBDEL_CODEPAGE=866 offers -C 852 ../cp852 --remove @Č)
  [ "$got" = "ČRNA" ] || fail "-C 852 beside DBDEL_CODEPAGE=866: $got"
  [ "$(offers ../cp852 --remove @ | sort)" = "$(printf '%s\n' ¼RNA ÅEVAPI ªITO | sort)" ] ||
    fail "437: $(offers ../cp852 --remove @)"
  [ "$(offers --codepage @)" = "$accepted" ] || fail "--codepage offered $(offers --codepage @ | tr '\n' ' ')"
  [ "$(offers -C @86)" = "$(printf '%s\n' 860 861 862 863 865 866 869)" ] || fail "-C 86: $(offers -C @86)"
fi

if [ "$shell" = zsh ]; then
  zsh -n "$completions/_dbdel" || fail "zsh -n _dbdel"
fi

if [ "$shell" = fish ]; then
  fish -n "$completions/dbdel.fish" || fail "fish -n dbdel.fish"
  # fish sees the line up to the cursor only: DIR before the option.
  fish_offers() { LINE=$1 fish --no-config -c "source '$completions/dbdel.fish'; complete -C\"\$LINE\"" 2>&1; }
  got=$(fish_offers "dbdel $dir_q --remove " | cut -f1 | sort)
  [ "$got" = "$all" ] || fail "fish, --remove: $got"
  got=$(fish_offers "dbdel $dir_q --remove-record 2" | tr '\t' ' ')
  [ "$got" = "2 TWO WORDS" ] || fail "fish, --remove-record: $got"
  [ -z "$(fish_offers 'dbdel --remove-record ')" ] || fail "fish, --remove-record without DBList"
  for line in "--codepage 852" "--codepage=852" "-C 852" "-C852"; do
    got=$(fish_offers "dbdel ../cp852 $line --remove " | cut -f1 | sort)
    [ "$got" = "$cp852_names" ] || fail "fish, $line --remove: $got"
  done
  got=$(fish_offers "dbdel --codepage " | cut -f1)
  [ "$got" = "$accepted" ] || fail "fish, --codepage: $got"
  if [ "$journal" = stand-in ]; then
    got=$(fish_offers "dbdel $dir_q --undo-record " | cut -f1 | tr '\n' ' ')
    [ "$got" = "3 5 7 " ] || fail "fish, --undo-record: $got"
  fi
fi

[ "$failed" = 0 ] && echo "PASS completion ($shell)"
exit "$failed"
