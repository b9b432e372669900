// DBList into the grid. The whole file is read, record 1 to its last one: a
// header whose free count is off (this system never raises it, but other
// programs may) must not hide entries in use, or the file could be erased
// with entries still in it.
#include "main/list_file.h"

#include "fields/field_grid.h"
#include "input/line_editor.h"
#include "main/message_box.h"
#include "main/removal_state.h"
#include "records/record_file.h"
#include "screen/window_stack.h"
#include "services/alarm.h"
#include "settings/screen_settings.h"

namespace dbdel {
namespace {

constexpr std::string_view kListFileName = "DBList";
constexpr std::string_view kRetryText =
    "The list of file names could not be opened.  "
    "Do you wish to try again?  (Y/N) "
    "  ";

}  // namespace

void OpenList() {
  for (;;) {
    Answer = kNoAnswer;
    OpenRecordFile(ListFile, kListFileName, kEntrySize);
    if (RecordFileOK) return;
    SoundAlarm();
    MessageBox(12, kRetryText);
    KeyCode key = 0;
    InputLine(key, "YN", Answer, NormalAttr, 15, 40, 1, Options({UpperCase, AutoEnter}));
    CloseWindow();
    if (Answer == "N") return;
  }
}

void LoadList(std::int16_t first) {
  EntryCount = 0;
  EntriesInUse = 0;
  ListEntries = {};
  const std::int32_t last = ListFile.RecordCount - 1;
  DatabaseEntry entry;
  for (std::int32_t r = 1; r <= last; ++r) {
    GetRecord(ListFile, r, entry.bytes);
    if (entry.EntryStatus() != 0) continue;
    ++EntriesInUse;
    if (EntryCount < kMaxEntries) {
      ++EntryCount;
      RecordNumbers[static_cast<std::size_t>(EntryCount - 1)] = r;
      ListEntries[static_cast<std::size_t>(EntryCount - 1)] = entry;
    }
  }
  LastField = static_cast<std::int16_t>(first + EntryCount - 1);
}

void BuildGrid() {
  GridFields = {};
  std::size_t k = 0;
  for (std::int16_t row : GridRows) {
    for (std::int16_t col : GridColumns) {
      ScreenField& field = GridFields[k];
      field.LabelCol = static_cast<std::uint8_t>(col);
      field.LabelRow = static_cast<std::uint8_t>(row);
      field.Label = ListEntries[k].DatabaseName();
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
}

}  // namespace dbdel
