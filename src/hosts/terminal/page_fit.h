// How the PC's page fits the terminal: which of its rows are shown, and the
// notice shown instead when it does not fit.
//
// A terminal as large as the page or larger shows it from its top-left cell.
// A terminal one row short shows all but one blank row of the page: every
// screen of the program leaves row 1 or row 25 empty, so nothing is lost.
// Rows and columns are 0-based here. Nothing here writes to the terminal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pc/host.h"

namespace dbdel {

// The rows a terminal needs to show the page: one fewer than the page has
// while its first or last row is blank and the cursor is not on it.
int RowsNeeded(const DisplayedPage& page);

// The page row shown on the terminal's top row, or nothing when the page does
// not fit. On a terminal one row shorter than the page: row 1 (0-based) while
// the page's first row is blank (in any colour) and the cursor is not on it;
// else row 0 while the page's last row is blank and the cursor is not on it.
std::optional<int> FirstRowShown(const DisplayedPage& page, int term_rows, int term_cols);

// The page's rows first_row to first_row + rows - 1 as a page of their own,
// the cursor's row moved with them.
DisplayedPage PageRows(const DisplayedPage& page, int first_row, int rows);

// The notice for a terminal too small for the page, which names the size it
// needs (RowsNeeded), word-wrapped into lines that leave the terminal's last
// column free.
std::vector<std::string> SmallTerminalNotice(const DisplayedPage& page, int term_cols, int term_rows);

}  // namespace dbdel
