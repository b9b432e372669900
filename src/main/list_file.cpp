// DBList into the grid. The whole file is read, record 1 to its last one: a
// header whose free count is off (this system never raises it, but other
// programs may) must not hide entries in use, or the file could be erased
// with entries still in it.
#include "main/list_file.h"

#include <string>
#include <string_view>

#include "fields/field_grid.h"
#include "input/line_editor.h"
#include "main/message_box.h"
#include "services/alarm.h"

namespace dbdel {
namespace {

constexpr std::string_view kListFileName = "DBList";
constexpr std::string_view kRetryText =
    "The list of file names could not be opened.  "
    "Do you wish to try again?  (Y/N) "
    "  ";

}  // namespace

bool OpenList(RecordFile& list_file) {
  for (;;) {
    OpenRecordFile(list_file, kListFileName, kEntrySize);
    if (RecordFileOK) return true;
    SoundAlarm();
    // Esc, Enter or "Y" all try again.
    if (AskYesNo(12, kRetryText, 15, 40) == "N") return false;
  }
}

LoadedList LoadList(RecordFile& list_file, std::int16_t first) {
  LoadedList loaded;
  const std::int32_t last = list_file.RecordCount - 1;
  DatabaseEntry entry;
  for (std::int32_t r = 1; r <= last; ++r) {
    GetRecord(list_file, r, entry.bytes);
    if (entry.EntryStatus() != 0) continue;
    ++loaded.EntriesInUse;
    if (loaded.EntryCount < kMaxEntries) {
      const auto i = static_cast<std::size_t>(loaded.EntryCount++);
      loaded.RecordNumbers[i] = r;
      loaded.ListEntries[i] = entry;
    }
  }
  loaded.LastField = static_cast<std::int16_t>(first + loaded.EntryCount - 1);
  return loaded;
}

GridFields BuildGrid(const LoadedList& loaded) {
  GridFields grid{};
  std::size_t k = 0;
  for (std::int16_t row : GridRows) {
    for (std::int16_t col : GridColumns) {
      ScreenField& field = grid[k];
      field.LabelCol = static_cast<std::uint8_t>(col);
      field.LabelRow = static_cast<std::uint8_t>(row);
      field.Label = loaded.ListEntries[k].DatabaseName();
      field.EntryCol = field.LabelCol;
      field.EntryRow = field.LabelRow;
      field.EntryLength = static_cast<std::uint8_t>(field.Label.size());
      field.CharClass = 1;
      field.PromptNo = 2;
      field.AuxByte = 1;
      field.InputOptions = Options({EditExisting});
      SetFlagBit(kPickField, field.FieldFlags);
      ++k;
    }
  }
  return grid;
}

}  // namespace dbdel
