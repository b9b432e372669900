// Checks of the harness's own measuring tools, run by run_all.sh before any
// figure is taken: the terminal model must show what a terminal shows, and
// the fewest-bytes count must match sequences worked out by hand.
#include <cstdio>
#include <string>

#include "fewest_bytes.h"
#include "terminal_model/terminal_model.h"

namespace {

using namespace dbdel::bench;
using namespace dbdel::terminal_model;

int g_failed = 0;
int g_passed = 0;

void Check(bool ok, const std::string& what) {
  if (ok) {
    ++g_passed;
  } else {
    ++g_failed;
    std::printf("FAILED: %s\n", what.c_str());
  }
}

void CheckEq(long got, long want, const std::string& what) {
  Check(got == want, what + ": got " + std::to_string(got) + ", want " + std::to_string(want));
}

// The terminal model shows what a terminal shows.
void CheckTerminalModel() {
  {  // Cursor addressing, text, colours and an erase in the pen's background.
    Screen s = MakeScreen(25, 80);
    Feed(s, "\x1b[44m\x1b[2J\x1b[8;8H\x1b[1;37mALPHA\x1b[");
    Feed(s, "0m");  // a sequence split between two reads
    Check(TextAt(s, 7, 7, 5) == "ALPHA", "text at row 8, column 8");
    CheckEq(s.At(7, 7).pen.fg, 7, "foreground of the text");
    Check(s.At(7, 7).pen.bold, "bold text");
    CheckEq(s.At(0, 0).pen.bg, 4, "the erase takes the pen's background");
    CheckEq(s.col, 12, "cursor after the text");
    Check(s.pen == Pen{}, "SGR 0 resets the pen");
  }
  {  // Relative moves, line drawing, the deferred wrap at the margin, modes.
    Screen s = MakeScreen(25, 80);
    Feed(s, "\x1b[5;10H\x1b[2A\x1b[3C\x1b(0lqk\x1b(B");
    Check(TextAt(s, 2, 12, 3) == "\u250C\u2500\u2510", "line-drawing letters");
    Feed(s, "\x1b[1;80HX");
    CheckEq(s.row, 0, "no wrap before the next character");
    Feed(s, "Y");
    Check(TextAt(s, 1, 0, 1) == "Y", "the next character wraps");
    Feed(s, "\x1b[?1h\x1b[?25l");
    Check(s.application_cursor_keys && !s.cursor_visible, "application cursor keys, hidden cursor");
    Feed(s, "\x1b[6n");
    Check(s.replies == "\x1b[2;2R", "cursor position report");
  }
}

// The costs of cursor moves and pen changes, worked out by hand.
void CheckCosts() {
  {  // Move costs, by hand: ESC [ 8 ; 8 H, ESC [ 8 C, CR, ESC [ H, three backspaces.
    CheckEq(MoveCost(3, 3, 3, 3), 0, "no move");
    CheckEq(MoveCost(0, 0, 7, 7), 6, "absolute move");
    CheckEq(MoveCost(7, 7, 7, 15), 4, "forward on the row");
    CheckEq(MoveCost(7, 15, 7, 0), 1, "carriage return");
    CheckEq(MoveCost(-1, 0, 0, 0), 3, "home from nowhere");
    CheckEq(MoveCost(7, 15, 7, 12), 3, "backspaces");
  }
  {  // Pen changes: ESC [ 3 1 m; ESC [ 3 3 m; ESC [ m; ESC [ 2 5 ; 3 7 m.
    Pen plain;
    Pen red;
    red.fg = 1;
    Pen blue_bg_yellow;
    blue_bg_yellow.fg = 3;
    blue_bg_yellow.bg = 4;
    Pen blue_bg_red = blue_bg_yellow;
    blue_bg_red.fg = 1;
    CheckEq(PenChangeCost(plain, red), 5, "one colour");
    CheckEq(PenChangeCost(blue_bg_red, blue_bg_yellow), 5, "one colour of two");
    CheckEq(PenChangeCost(blue_bg_yellow, plain), 3, "reset");
    Pen blinking = blue_bg_yellow;
    blinking.blink = true;
    Pen white = blue_bg_yellow;
    white.fg = 7;
    CheckEq(PenChangeCost(blinking, white), 8, "blink off and a colour");
  }
}

// The fewest bytes of whole changes, worked out by hand.
void CheckFewestBytes() {
  {  // Moving a highlight between two 10-character names on one row: at the
     // first name's start, its pen back (5), 10 characters, ESC [ 8 C (4),
     // the highlight (5), 10 characters, ESC [ 1 0 D (5): 39 bytes.
    Screen before = MakeScreen(25, 80);
    Feed(before, "\x1b[44m\x1b[2J\x1b[8;8H\x1b[33mAAAAAAAAAA\x1b[8;26H\x1b[37mBBBBBBBBBB\x1b[8;8H\x1b[33m");
    Screen after = before;
    Feed(after, "\x1b[37mAAAAAAAAAA\x1b[8;26H\x1b[33mBBBBBBBBBB\x1b[8;26H");
    CheckEq(FewestBytes(before, after), 39, "highlight moved along a row");
    Check(ChangedRuns(before, after) == "8,8-17 8,26-35", "the changed cells");
    // The same from an unknown cursor far away and with the cursor hidden
    // before: ESC [ 8 ; 8 H (6) more, ESC [ ? 2 5 h (6) more.
    before.row = 20;
    before.col = 70;
    before.cursor_visible = false;
    CheckEq(FewestBytes(before, after), 39 + 6 + 6, "from elsewhere, cursor shown");
  }
  {  // A row of blanks is erased, not written: CR from the margin, ESC [ K.
    Screen before = MakeScreen(25, 80);
    Feed(before, "\x1b[3;1H" + std::string(80, 'x'));
    Screen after = before;
    Feed(after, "\x1b[3;1H\x1b[K");
    CheckEq(FewestBytes(before, after), 1 + 3, "a line erased");
  }
  {  // A new screen of one colour starts with a clear: ESC [ 4 4 m, ESC [ 2 J, the text.
    Screen before = MakeScreen(25, 80);
    Screen after = before;
    Feed(after, "\x1b[44m\x1b[2JX");
    CheckEq(FewestBytes(before, after), 5 + 4 + 1, "a cleared screen");
  }
}

}  // namespace

int main() {
  CheckTerminalModel();
  CheckCosts();
  CheckFewestBytes();
  std::printf("%d passed, %d failed\n", g_passed, g_failed);
  return g_failed == 0 ? 0 : 1;
}
