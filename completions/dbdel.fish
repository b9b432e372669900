# fish completion for dbdel.
#
# Options complete, and DIR completes as a directory. The argument of
# --remove completes the names in use of the DIR on the line (wherever it
# stands) or of the current directory, as `dbdel --list` writes them (fish
# quotes each so that the shell passes it exactly as listed); --remove-record
# completes the records in use (`dbdel --list --records`), and --undo-record
# the records of removals not yet undone (`dbdel --history --json`); names are
# listed in the code page the line gives (--codepage N, -C N) or
# DBDEL_CODEPAGE gives, and --codepage completes the numbers dbdel accepts. A
# list or a journal that cannot be read completes nothing and prints nothing.

# The DIR operand of the line, unquoted (nothing: none but the token being
# completed).
function __dbdel_dir
    set -l before (commandline -opc)
    set -l all (commandline -op)
    set -l current (math (count $before) + 1)
    set -l pending
    set -l options_end
    for i in (seq 2 (count $all))
        set -l word $all[$i]
        if test -n "$pending"
            set pending
        else if test -z "$options_end"; and test "$word" = --
            set options_end 1
        else if test -z "$options_end"; and string match -q -- '--*' $word
            # The options that take the next word (abbreviations as getopt_long reads them).
            if string match -qr -- '^--(remo|remov|remove|remove-[^=]*|w|wa|wai|wait|undo-[^=]*|c|co|cod|code[^=]*)$' $word
                set pending 1
            end
        else if test -z "$options_end"; and string match -qr -- '^-.' $word
            # -C takes the next word
            if string match -qr -- '^-[^-]*C$' $word
                set pending 1
            end
        else if test $i -ne $current
            if test "$word" = '~'; or string match -q -- '~/*' $word
                set word $HOME(string sub -s 2 -- $word)
            end
            echo -- $word
            return
        end
    end
end

# The code page the line gives, as dbdel's option (nothing: none).
function __dbdel_code_page
    set -l words (commandline -opc)
    for i in (seq 2 (count $words))
        set -l word $words[$i]
        test "$word" = --; and return
        set -l page
        if string match -qr -- '^--(c|co|cod|code[^=]*)$' $word; or string match -qr -- '^-[^-]*C$' $word
            set -l next (math $i + 1)
            test $next -le (count $words); and set page $words[$next]
        else if string match -qr -- '^--(c|co|cod|code[^=]*)=' $word
            set page (string replace -r -- '^[^=]*=' '' $word)
        else if string match -qr -- '^-[^-]*C.' $word
            set page (string replace -r -- '^-[^C]*C' '' $word)
        end
        if test -n "$page"
            echo -- --codepage
            echo -- $page
            return
        end
    end
end

# The names in use, in the line's code page.
function __dbdel_names
    dbdel --list (__dbdel_code_page) -- (__dbdel_dir) 2>/dev/null
end

# The records in use, each with its name.
function __dbdel_records
    dbdel --list --records (__dbdel_code_page) -- (__dbdel_dir) 2>/dev/null
end

# The records of removals not yet undone, from the journal's JSON: the
# "record" of each object whose "outcome" is done, erased or cut off.
function __dbdel_undo_records
    dbdel --history --json -- (__dbdel_dir) 2>/dev/null |
        grep -oE '"([^"\\\\]|\\\\.)*"|-?[0-9]+|[][{}:,]' |
        awk '/^[[{]$/ { if (++depth == 2) { record = ""; outcome = "" } }
            last == ":" && depth == 2 { if (key == "\"record\"") record = $0; if (key == "\"outcome\"") outcome = $0 }
            /^[]}]$/ { if (depth == 2 && record ~ /^[0-9]+$/ && outcome ~ /^"(done|erased|cut off)"$/) print record; depth-- }
            $0 == ":" { key = last }
            { last = $0 }' | awk '!seen[$0]++'
end

complete -c dbdel -f -a '(__fish_complete_directories (commandline -ct))'
complete -c dbdel -s h -l help -d 'Show the help text and exit'
complete -c dbdel -s V -l version -d 'Show the version and exit'
complete -c dbdel -s r -l restore-screen -d 'Run on the alternate screen, the screen from before given back at the end'
complete -c dbdel -l list -d 'Write every entry in use, without a screen'
complete -c dbdel -l records -d 'With --list: the record number, a tab, the name'
complete -c dbdel -l json -d 'With --list or --history: a JSON array'
complete -c dbdel -l remove -x -a '(__dbdel_names)' -d 'Remove the entry in use of this name'
complete -c dbdel -l remove-record -x -a '(__dbdel_records)' -d 'Remove the entry in use in this record'
complete -c dbdel -s y -l yes -d 'Remove without asking'
complete -c dbdel -s n -l dry-run -d 'Say what would be done, and write nothing'
complete -c dbdel -s v -l verbose -d 'Say what was done'
complete -c dbdel -l wait -x -d 'Wait that long for a DBList another program holds'
complete -c dbdel -l undo -d 'Take back the newest removal not yet undone'
complete -c dbdel -l undo-record -x -a '(__dbdel_undo_records)' -d 'Take back the newest removal of this record'
complete -c dbdel -l history -d 'List the removals of the journal'
complete -c dbdel -l all -d 'With --history: the removals of every directory'
complete -c dbdel -l no-journal -d 'Remove without a record in the journal'
complete -c dbdel -s C -l codepage -x -a '437 737 775 850 852 855 857 860 861 862 863 865 866 869' -d 'The code page names are shown and read in'
