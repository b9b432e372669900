#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (corpus/<target>/), in the input
layouts that the targets' opening comments describe. Run it again after a
layout changes; the files it writes are committed.

    make_seeds.py [PATH-TO-DBDEL-FILES]

The DBList and CONTROL images inside the inputs come from dbdel-files
(build-test/tools/dbdel-files of this tree, which scripts/test builds, when
no path is given)."""
import base64
import json
import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build-test", "tools", "dbdel-files")

# Key bytes as DecodeKeys reads them.
ESC, ENTER, TAB, BS, CTRL_BS, PAUSE = 0x1B, 0x0D, 0x09, 0x08, 0x7F, 0xFF
def ext(scan): return 0x80 + scan
UP, DOWN, LEFT, RIGHT, HOME, END, F1, F2, DEL = (ext(s) for s in (0x48, 0x50, 0x4B, 0x4D, 0x47, 0x4F, 0x3B, 0x3C, 0x53))
def chars(text): return list(text.encode("latin-1"))
def alt(code): return [0xF0, code]


def image(*args):
    return subprocess.run([FILES, *args], check=True, stdout=subprocess.PIPE).stdout


def control(fg=14, bg=1, normal=0x1E, entry=0x4F):
    return image("control", "-", str(fg), str(bg), str(normal), str(entry))


# An entry of a DBList, as dbdel-files' arguments.
def entry(name, status=0):
    return ["--status", str(status), name]


def dblist(entries, first_free=-1, free_count=0, size=15):
    header = ["--first-free", str(first_free), "--free-count", str(free_count), "--record-size", str(size)]
    return image("dblist", "-", *header, *(arg for e in entries for arg in e))


EIO, ENOSPC, EACCES, SHORT, EMFILE = range(5)


def run_input(keys, flags=0x09, heap=0, ctl=control(), lst=b"", fault_call=0, fault=EIO):
    return bytes([flags, heap, fault_call, fault, len(ctl)]) + ctl + struct.pack("<H", len(lst)) + lst + bytes(keys)


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


three = dblist([entry("ALPHA"), entry("BRAVO"), entry("CHARLIE")])
seeds = {
    "remove_second": run_input([DOWN, ENTER] + chars("y"), lst=three),
    "remove_only": run_input([ENTER] + chars("y"), lst=dblist([entry("ALPHA")])),
    "answer_no": run_input([ENTER] + chars("n"), lst=three),
    "answer_esc_then_f1": run_input([ENTER, ESC, F1], lst=three),
    "no_list": run_input([ESC], flags=0x01),
    "no_control": run_input([ESC, PAUSE, DOWN, ENTER] + chars("Y"), flags=0x08, lst=three),
    "wrong_record_size": run_input([ENTER], lst=dblist([entry("ALPHA")], size=16)),
    "empty_list": run_input([ENTER], lst=b""),
    "short_tail": run_input([UP, ENTER] + chars("y"), lst=three + b"\x01\x02\x03"),
    "deleted_records": run_input(
        [UP, UP, ENTER] + chars("y"),
        lst=dblist([entry("DB%d" % i, status=(7 if i % 3 == 0 else 0)) for i in range(1, 26)])),
    "free_count_set": run_input([DOWN, DOWN, ENTER] + chars("y"),
                                lst=dblist([entry("A"), entry("B", 3), entry("C")], first_free=2, free_count=1)),
    "empty_chain_removal": run_input([ENTER] + chars("y"), lst=dblist([entry("ALPHA"), entry("BRAVO")], first_free=0)),
    "long_name_length": run_input([ENTER] + chars("y"),
                                  lst=dblist([["--hex", "00000000 c8 b0db011b0708ff806162"]])),
    "small_heap": run_input([ENTER], flags=0x19, heap=0, lst=three),
    "little_heap_room": run_input([DOWN, ENTER] + chars("y"), flags=0x19, heap=40, lst=three),
    "report_link": run_input([ENTER], flags=0x49, lst=dblist([entry("ALPHA")], size=16)),
    "lower_case_mono": run_input([DOWN, ENTER] + chars("y"), flags=0x0F, lst=three),
    "read_only_list": run_input([ESC], flags=0x29, lst=three),
    "read_only_control": run_input([ESC, PAUSE, ESC], flags=0x89, lst=three),
    "editing_keys": run_input(chars("xY") + [BS, LEFT, RIGHT, HOME, END, CTRL_BS, TAB, F2, DEL] + alt(0x82) +
                              [DOWN, ENTER] + chars("q7y"), lst=three),
    "short_control": run_input([ESC, PAUSE, ENTER] + chars("y"), ctl=control()[:6], lst=three),
    # Calls of the file seam in a removal (1-based): 1-10 CONTROL's test and
    # read, 11-14 DBList's test, 15-17 its look-up, open and check, 18 the
    # lock, 19 the header, 20 the size, 21 the records, 22-26 the checks,
    # 27-30 the removal (the status, its sync, the rest, its sync), 31-33 the
    # header (its check, write and sync), 34 the close; with one entry 34-42
    # the erase (41 the delete, 42 the directory's sync) and 43 the close. A
    # wrong record size: 21-24 the report's create.
    "fault_list_open": run_input([DOWN, ENTER] + chars("y"), fault_call=16, lst=three),
    "fault_test_close": run_input([ESC, DOWN, ENTER] + chars("y"), fault_call=14, lst=three),
    "fault_record_read": run_input([ENTER], fault_call=21, fault=SHORT, lst=three),
    "fault_removal_write": run_input([DOWN, ENTER] + chars("y") + [ENTER], fault_call=27, fault=SHORT, lst=three),
    "fault_header_write": run_input([DOWN, ENTER] + chars("y") + [ENTER], fault_call=32, fault=ENOSPC, lst=three),
    "fault_close": run_input([DOWN, ENTER] + chars("y") + [ENTER], fault_call=34, lst=three),
    "fault_delete": run_input([ENTER] + chars("y"), fault_call=41, fault=EACCES, lst=dblist([entry("ALPHA")])),
    "fault_report_create": run_input([ENTER], fault_call=24, fault=EACCES, lst=dblist([entry("ALPHA")], size=16)),
    "fault_control_read": run_input([ESC, PAUSE, ENTER, ESC], fault_call=9, fault=SHORT, lst=three),
    "negative_attrs": run_input([ENTER, ESC], ctl=control(fg=0x9F, bg=0xFF, normal=-1, entry=-2), lst=three),
}
for name, data in seeds.items():
    write("run_dbdel", name, data)


def line_input(options, max_len, col, row, attr, capacity, allowed, text, keys, mode=0):
    head = bytes([mode, options, max_len, col, row, attr, capacity, 0])
    return head + bytes([len(allowed)]) + allowed.encode("latin-1") + bytes([len(text)]) + text.encode("latin-1") + bytes(keys)


UPPER, DASH, AUTO, EXISTING = 1 << 1, 1 << 2, 1 << 5, 1 << 7
line_seeds = {
    "yes_no": line_input(UPPER | AUTO, 1, 42, 14, 0x1E, 0, "YN", "", chars("xy")),
    "yes_no_esc": line_input(UPPER | AUTO, 1, 39, 14, 0x1E, 0, "YN", "", [ESC]),
    "grid_field": line_input(EXISTING, 5, 7, 7, 0xCF, 30, "", "ALPHA",
                             chars("xy") + [BS, HOME, DEL]),
    "editing": line_input(EXISTING, 10, 20, 10, 0x07, 0, "", "abcdefgh",
                          [END, BS, LEFT, LEFT, BS, RIGHT, RIGHT, RIGHT] + chars("zz") + [CTRL_BS, HOME] + chars("Q") + [TAB]),
    "full_field": line_input(0, 3, 78, 25, 0x70, 0, "", "", chars("abcdef") + [LEFT] + chars("g") + [ENTER]),
    "dash_mask": line_input(DASH | AUTO, 8, 30, 5, 0x07, 0, "0123456789", "", chars("12345678")),
    "dash_backspace": line_input(DASH, 8, 30, 5, 0x07, 0, "", "", chars("12345") + [BS, BS, BS, LEFT, LEFT, RIGHT] + [ESC]),
    "zero_width": line_input(0, 0, 80, 1, 0x07, 0, "", "", chars("a") + [ENTER]),
    "beyond": bytes([1, EXISTING | DASH]) + struct.pack("<hhh", 300, 79, 25) + bytes([0, 12]) + b"long text 12" +
              bytes(chars("abc") + [BS, BS, END]),
    "beyond_negative": bytes([1, 0]) + struct.pack("<hhh", -1, -5, 0) + bytes([0, 0]) + bytes(chars("x") + [ESC]),
}
for name, data in line_seeds.items():
    write("input_line", name, data)


def text_input(which, text, boxes=1, row=12, attr=0x1E, heap=0):
    return bytes([which, boxes - 1]) + struct.pack("<hh", row, attr) + bytes([heap]) + text.encode("latin-1")


retry = "The list of file names could not be opened.  Do you wish to try again?  (Y/N)   "
text_seeds = {
    "confirm": text_input(0, "Are you sure you want to?  (Y/N)", row=13),
    "retry": text_input(0, retry),
    "empty": text_input(0, ""),
    "twelve_pieces": text_input(0, "  ".join("piece %d" % i for i in range(12)), row=22),
    "wide_line": text_input(0, "W" * 90 + "  short", row=-5),
    "long_text": text_input(1, ("x" * 60 + "  ") * 6, row=0),
    "many_boxes": text_input(0, "a box", boxes=32, row=23),
    "no_heap_room": text_input(0, "a box", boxes=2, heap=20),
    "control_missing": text_input(1, "The Control File is not on the disk  Please run the Tintwork program  from the DOS Command line", row=10),
    "nothing_to_delete": text_input(1, "There are no databases to delete"),
    "status_line": text_input(2, "<Esc> to exit"),
    "status_items": text_input(2, "F1 Help  F2 Save  F10 Quit   Esc Exit"),
    "status_long": text_input(2, "item  " * 30),
    "negative_attr": text_input(1, "odd   blanks    here ", attr=-1, row=30000),
}
for name, data in text_seeds.items():
    write("message_text", name, data)


# Journals of removals: JSON Lines as the journal's writer lays them out.
# Bytes that are not UTF-8 are lone surrogates U+DC80-U+DCFF, which json
# writes as the journal's byte escapes.
def journal_line(**members):
    return "{" + ", ".join('"%s": %s' % (key, json.dumps(value)) for key, value in members.items()) + "}\n"


def removal(rid, d, record, only_entry=False, lst=None, name=b"ALPHA", user="alice"):
    before = bytes(4) + bytes([len(name)]) + name.ljust(10, b"\0")
    header = bytes([0xFF] * 4 + [3, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0x5A])
    return journal_line(event="removal", id=rid, time="2026-12-25T05:12:00Z", user=user, dir=d, dev=2049,
                        ino=131077, mode="0644", record=record, before=before.hex(), after=header.hex(),
                        header=header.hex(), only_entry=only_entry, list=lst)


def b64(data):
    return base64.b64encode(data).decode()


def done(rid, erased=False): return journal_line(event="done", id=rid, erased=erased)
def failed(rid): return journal_line(event="failed", id=rid, reason="Input/output error")
def undo(rid): return journal_line(event="undo", id=rid, time="2026-12-25T06:00:00Z", user="bob")


small_list = bytes([0xFF] * 4 + [0, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0]) + bytes(4) + bytes([5]) + b"ALPHA".ljust(10, b"\0")
journal_seeds = {
    "every_outcome": removal("r1", "/data/a", 2) + done("r1") + removal("r2", "/data/b", 1, True, b64(small_list)) +
                     done("r2", True) + removal("r3", "/data/a", 3) + failed("r3") + removal("r4", "/data/a", 4) +
                     done("r4") + undo("r4") + removal("r5", "/data/a", 2),
    "damaged_lines": "not json\n\n" + removal("r1", "/data/a", 2) + '{"event": "removal", "id": 1}\n' +
                     removal("r2", "/data/a", 0) + '{"event": "removal", "id": "r3", "dir": "/data/b", "tim',
    "cut_short_here": removal("r1", "/data/a", 2, name=b"BR\x01VO") + done("r1") +
                      '{"event": "removal", "id": "r2", "time": "2026-12-25T05:13:00Z", "user": "a", "dir": "/data/a", "re',
    "erased_list": removal("r1", "/data/a", 1, True, b64(small_list)) + done("r1", True),
    "undo_in_place": removal("r1", "/data/a", 2) + done("r1") + removal("r2", "/data/a", 3) + done("r2") + undo("r2"),
    "byte_escapes": removal("r1", "/data/caf\udce9\u00e9", 2, user="\x1b[2J\U0001F600") +
                    removal("r2", "/data/a", 2, user="\udcff") + undo("r2"),
}
for name, data in journal_seeds.items():
    write("journal", name, data.encode("utf-8"))
