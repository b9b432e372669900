// The selection loop edits the current field in place with EditField; keys
// that end the edit move the current field (Up, Down) or end the selection
// (Enter, Esc, F1). Text typed over a name is not kept: every pass starts
// again from the field's label.
#include "main/selection_screen.h"

#include "fields/field_grid.h"
#include "input/field_keys.h"
#include "pc/console.h"
#include "screen/video.h"
#include "text/text_helpers.h"

namespace dbdel {
namespace {

constexpr std::size_t kAllowedLimit = 80;
constexpr std::size_t kFieldTextCapacity = 25;
constexpr std::string_view kNameCharacters =
    " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,0123456789*_-:;?'()/\\%&#=+";
constexpr std::string_view kDigitCharacters = "0123456789 _";

// True for the keys that end the selection: Enter, Esc and F1.
bool SelectionOver(KeyCode key) { return FindFieldKey(key).ends_selection; }

}  // namespace

void DrawFields(const ScreenSettings& settings, const GridFields& grid, std::int16_t first, std::int16_t last) {
  ConsoleClearScreen();
  for (std::int16_t i = first; i <= last; ++i) {
    if (i < 1 || i > kMaxEntries) continue;
    const ScreenField& field = grid[static_cast<std::size_t>(i - 1)];
    WriteAt(field.LabelRow, field.LabelCol, settings.NormalAttr, field.Label);
    if (!TestFlagBit(kPickField, field.FieldFlags)) {
      WriteAt(field.EntryRow, field.EntryCol, settings.NormalAttr, PadWith("", '_', field.EntryLength));
    }
  }
}

PromptLines BuildPromptLines(std::int16_t number) {
  PromptLines lines;
  if (number == 2) {
    lines[1] = "Move to the desired database with the arrow keys and";
    lines[2] = "press <Enter>";
  }
  return lines;
}

std::string BuildAllowedChars(std::int16_t char_class) {
  if (char_class == 1) return std::string(kNameCharacters.substr(0, kAllowedLimit));
  if (char_class == 2) return std::string(kDigitCharacters);
  return "";
}

Selection SelectDatabase(const ScreenSettings& settings, const GridFields& grid, const LoadedList& loaded) {
  Selection selection;
  std::int16_t current_field = 1;  // the field being edited
  do {
    std::string status = "<Esc> to exit";
    SpreadItems(status);
    WriteStatusLine(settings, status);
    // The current field stays within 1 to LastField, and LastField is 1 to 20 here.
    const auto i = static_cast<std::size_t>(current_field - 1);
    const ScreenField& field = grid[i];
    std::string text = field.Label.substr(0, kFieldTextCapacity);
    selection.SelectionKey =
        EditField(settings, text, field, status, BuildPromptLines(field.PromptNo), BuildAllowedChars(field.CharClass));
    if (selection.SelectionKey == kKeyEnter) selection.Chosen = {loaded.RecordNumbers[i], loaded.ListEntries[i]};
    current_field = StepFieldIndex(selection.SelectionKey, current_field, 1, loaded.LastField);
  } while (!SelectionOver(selection.SelectionKey));
  ShowCursor();
  return selection;
}

}  // namespace dbdel
