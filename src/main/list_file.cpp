// DBList into the grid, and out of the program at the end.
#include "main/list_file.h"

#include <string>
#include <string_view>

#include "fields/field_grid.h"
#include "input/line_editor.h"
#include "main/message_box.h"
#include "pc/alarm.h"
#include "pc/program_end.h"
#include "report/fatal_report.h"

namespace dbdel {
namespace {

// Takes the list through the interactive run: OpenList loops until the list opens or the user
// gives up, LoadList copies entries into fixed arrays, BuildGrid turns those into screen fields,
// and CloseList ends the use of the file. ReportIfFailed stands behind each step on the list, so
// the code after it runs only when the step neither failed nor was stopped.
constexpr std::string_view kRetryText =
    "The list of file names could not be opened.  "
    "Do you wish to try again?  (Y/N) "
    "  ";

}  // namespace

void ReportIfFailed(const ListResult& result) {
  // Other outcomes pass through silently; a caller that cares about them, as OpenList does about
  // NotOpened and Locked, must test them itself.
  if (result.outcome == ListOutcome::Failed) FatalError(result.failure);
  if (result.outcome == ListOutcome::Stopped) EndProgram(SignalExitStatus(result.signal));
}

bool OpenList(const ScreenSettings& settings, DbList& list) {
  for (;;) {
    const ListResult open = OpenDbList(list);
    // A list that another copy holds is, to the user, one that cannot be
    // opened now: "y" tries again, as for any other.
    if (open.outcome != ListOutcome::NotOpened && open.outcome != ListOutcome::Locked) {
      ReportIfFailed(open);
      return true;
    }
    SoundAlarm();
    // Esc, Enter or "Y" all try again.
    if (AskYesNo(settings, 12, kRetryText, 15, 40) == "N") return false;
  }
}

LoadedList LoadList(DbList& list, std::int16_t first) {
  LoadedList loaded;
  // The scan counts every entry in use; only the first 20 are copied, and
  // the blocks after them are not looked at.
  ReportIfFailed(ReadEntryBlocks(list, [&loaded](const EntryBlock& block) {
    if (loaded.EntryCount == kMaxEntries) return;
    block.ForEachInUse([&loaded](const EntryInUseView& in_use) {
      if (loaded.EntryCount == kMaxEntries) return;
      const auto i = static_cast<std::size_t>(loaded.EntryCount++);
      loaded.RecordNumbers[i] = in_use.record;
      loaded.ListEntries[i] = in_use.entry.Copy();
    });
  }));
  loaded.LastField = static_cast<std::int16_t>(first + loaded.EntryCount - 1);
  return loaded;
}

GridFields BuildGrid(const LoadedList& loaded) {
  GridFields grid{};
  // Counts along each row before going down: k = 6 is the third column of the second row, column
  // 44, row 10. Rows times columns must stay equal to kMaxEntries, as k indexes both arrays
  // unchecked.
  std::size_t k = 0;
  for (std::int16_t row : GridRows) {
    for (std::int16_t col : GridColumns) {
      ScreenField& field = grid[k];
      field.LabelCol = static_cast<std::uint8_t>(col);
      field.LabelRow = static_cast<std::uint8_t>(row);
      field.Label = loaded.ListEntries[k].DatabaseName();
      // The entry cell lies exactly over the label and is as long as the name.
      field.EntryCol = field.LabelCol;
      field.EntryRow = field.LabelRow;
      field.EntryLength = static_cast<std::uint8_t>(field.Label.size());
      field.CharClass = 1;
      field.PromptNo = 2;
      field.AuxByte = 1;
      field.InputOptions = Options({InputOption::EditExisting});
      SetFlagBit(kPickField, field.FieldFlags);
      ++k;
    }
  }
  return grid;
}

void CloseList(DbList& list, bool removed, RemovalRecorder& recorder) {
  ReportIfFailed(CloseDbList(list, removed, recorder));
}

}  // namespace dbdel
