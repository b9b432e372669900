// A small terminal for the tests: the shared terminal model in its strict
// mode, played back from what the host sends (the ANSI forms of
// terminal_caps' AnsiCaps or a real description, auto margins with the
// delayed wrap), each problem it notes a failure of the test that fed it, so
// that a test can compare what a person would see with the page that was
// meant.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "hosts/terminal/screen_output.h"
#include "terminal_model/terminal_model.h"

namespace dbdel {

// A cell's pen shows the host's pen when they agree and it has nothing more
// (no dim, italic, underline or hidden text, which the host never asks for).
inline bool operator==(const terminal_model::Pen& shown, const Pen& want) {
  return shown.fg == want.fg && shown.bg == want.bg && shown.bold == want.bold && shown.blink == want.blink &&
         shown.reverse == want.reverse && !shown.dim && !shown.italic && !shown.underline && !shown.invisible;
}

}  // namespace dbdel

namespace dbdel::terminal_model {

inline void PrintTo(const Pen& pen, std::ostream* out) {
  *out << "{fg " << pen.fg << ", bg " << pen.bg << (pen.bold ? ", bold" : "") << (pen.dim ? ", dim" : "")
       << (pen.italic ? ", italic" : "") << (pen.underline ? ", underline" : "") << (pen.blink ? ", blink" : "")
       << (pen.reverse ? ", reverse" : "") << (pen.invisible ? ", invisible" : "") << "}";
}

}  // namespace dbdel::terminal_model

namespace dbdel::testing {

using VirtualCell = terminal_model::Cell;

class VirtualTerminal {
 public:
  VirtualTerminal(int rows, int cols)
      : screen_(terminal_model::MakeScreen(rows, cols, terminal_model::Strictness::kStrict)) {}

  void Feed(std::string_view bytes) {
    terminal_model::Feed(screen_, bytes);
    for (const std::string& problem : screen_.problems) ADD_FAILURE() << problem;
    screen_.problems.clear();
  }

  const VirtualCell& At(int row, int col) const { return screen_.At(row, col); }
  int row() const { return screen_.row; }
  int col() const { return screen_.col; }
  bool cursor_visible() const { return screen_.cursor_visible; }
  int bells() const { return screen_.bells; }
  const terminal_model::Screen& screen() const { return screen_; }

 private:
  terminal_model::Screen screen_;
};

}  // namespace dbdel::testing
