// The fewest bytes an xterm-like terminal needs to go from one screen to
// another: the physical minimum that a program's output for a key is held
// against.
//
// Only the cells whose character or pen changed are counted, with the
// cheapest cursor move to each run of them (absolute, relative, carriage
// return, or rewriting the cells between), the shortest colour change before
// each cell whose pen differs from the one in effect, each character's UTF-8
// bytes, the final cursor move, and a change of the cursor's visibility.
// Coordinates are 0-based, row first.
#pragma once

#include <string>

#include "terminal_model/terminal_model.h"

namespace dbdel::bench {

// Bytes of the shortest cursor move from (r0, c0) to (r1, c1); from an unknown
// position (r0 < 0) only an absolute move will do.
int MoveCost(int r0, int c0, int r1, int c1);

// Bytes of the shortest "ESC [ ... m" that turns pen a into pen b (0 if equal).
int PenChangeCost(const terminal_model::Pen& a, const terminal_model::Pen& b);

// The fewest bytes that turn screen before (with its cursor and pen) into
// the cells, cursor and cursor visibility of screen after.
int FewestBytes(const terminal_model::Screen& before, const terminal_model::Screen& after);

// The cells that differ between two screens, as "row,col-col" runs, 1-based.
std::string ChangedRuns(const terminal_model::Screen& before, const terminal_model::Screen& after);

}  // namespace dbdel::bench
