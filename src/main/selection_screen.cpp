// The selection loop edits the current field in place with EditField; keys
// that end the edit move the current field (Up, Down) or end the selection
// (Enter, Esc, F1). Text typed over a name is not kept: every pass starts
// again from the field's label.
#include "main/selection_screen.h"

#include "fields/field_grid.h"
#include "main/removal_state.h"
#include "platform/console.h"
#include "screen/video.h"
#include "settings/screen_settings.h"
#include "text/text_helpers.h"

namespace dbdel {
namespace {

constexpr std::size_t kAllowedLimit = 80;
constexpr std::size_t kFieldTextCapacity = 25;
constexpr std::string_view kNameCharacters =
    " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,0123456789*_-:;?'()/\\%&#=+";
constexpr std::string_view kDigitCharacters = "0123456789 _";

}  // namespace

bool SelectionOver(KeyCode key) { return key == kKeyEsc || key == kKeyF1 || key == kKeyEnter; }

void DrawFields(std::int16_t first, std::int16_t last) {
  ConsoleClearScreen();
  for (std::int16_t i = first; i <= last; ++i) {
    if (i < 1 || i > kMaxEntries) continue;
    const ScreenField& field = GridFields[static_cast<std::size_t>(i - 1)];
    WriteAt(field.LabelRow, field.LabelCol, NormalAttr, field.Label);
    if (!TestFlagBit(kPickField, field.FieldFlags)) {
      WriteAt(field.EntryRow, field.EntryCol, NormalAttr, PadWith("", '_', field.EntryLength));
    }
  }
}

void BuildPromptLines(std::int16_t number, std::array<std::string, 3>& lines) {
  lines = {};
  if (number == 2) {
    lines[1] = "Move to the desired database with the arrow keys and";
    lines[2] = "press <Enter>";
  }
}

void BuildAllowedChars(std::int16_t char_class, std::string& allowed) {
  allowed.clear();
  if (char_class == 1) {
    allowed = kNameCharacters.substr(0, kAllowedLimit);
  } else if (char_class == 2) {
    allowed = kDigitCharacters;
  }
}

void SelectDatabase() {
  CurrentField = 1;
  do {
    std::string status = "<Esc> to exit";
    SpreadItems(status);
    WriteStatusLine(status);
    // CurrentField stays within 1 to LastField, and LastField is 1 to 20 here.
    const ScreenField& field = GridFields[static_cast<std::size_t>(CurrentField - 1)];
    std::string text = field.Label.substr(0, kFieldTextCapacity);
    BuildAllowedChars(field.CharClass, AllowedChars);
    BuildPromptLines(field.PromptNo, PromptLines);
    SelectionKey = EditField(text, field, status, PromptLines, AllowedChars);
    if (SelectionKey == kKeyEnter) ChosenRecord = RecordNumbers[static_cast<std::size_t>(CurrentField - 1)];
    CurrentField = StepFieldIndex(SelectionKey, CurrentField, 1, LastField);
  } while (!SelectionOver(SelectionKey));
  ShowCursor();
}

}  // namespace dbdel
