// The line editor's working state, its editing keys' actions, and the deletion
// that moves character bytes left in video memory.
//
// Positions within the field are 1-based: position p is screen column
// col + p - 1. The BIOS services take 0-based rows and columns on page 0.
#include "input/line_editor.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "input/field_keys.h"
#include "pc/bios.h"
#include "pc/memory.h"

namespace dbdel {
namespace {

constexpr std::uint8_t kPage = 0;
constexpr char kBlank = ' ';
constexpr char kDash = '-';
constexpr int kFirstDash = 3;
constexpr int kSecondDash = 6;

bool IsPrintable(KeyCode key) { return key >= 32 && key <= 126; }

// One call of InputLine.
struct Edit {
  std::string_view allowed;
  std::string& text;
  std::uint8_t attr;
  int row;               // 1-based screen row
  int col;               // 1-based screen column of position 1
  int max_len;           // the low byte of InputLine's max_len: the comparisons' limit
  std::uint16_t blanks;  // max_len as given: the cells blanked at the start
  OptionSet options;
  int pos = 1;

  int Length() const { return static_cast<int>(text.size()); }
  bool Has(InputOption option) const { return HasOption(options, option); }
};

void PlaceCursor(const Edit& edit, int pos) {
  BiosSetCursorPos(kPage, static_cast<std::uint8_t>(edit.row - 1), static_cast<std::uint8_t>(edit.col - 1 + pos - 1));
}

void WriteAtCursor(char ch) { BiosWriteChar(kPage, static_cast<std::uint8_t>(ch), 1); }

// Stores ch at position pos, lengthening the text when pos is past its end;
// a gap left by a skipped dash position is filled with a blank.
void StoreAt(std::string& text, int pos, char ch) {
  const auto index = static_cast<std::size_t>(pos - 1);
  if (index >= text.size()) text.resize(index + 1, kBlank);
  text[index] = ch;
}

// The character bytes of one screen row (0-based) in video memory: in the
// segment the equipment word names (not the one the video mode displays), on
// rows of the BIOS's column count. Cells that fall outside the segment read
// as a blank and take no writes.
class RowCharacters {
 public:
  explicit RowCharacters(int row)
      : segment_(EquipmentSegment()), row_(row), columns_(PeekWord(kBiosDataSegment, kBdaColumns)) {}

  char Get(int col) const {
    const std::span<std::uint8_t> cell = Cell(col);
    return cell.empty() ? kBlank : static_cast<char>(cell[0]);
  }
  void Set(int col, char ch) {
    const std::span<std::uint8_t> cell = Cell(col);
    if (!cell.empty()) cell[0] = static_cast<std::uint8_t>(ch);
  }

 private:
  std::span<std::uint8_t> Cell(int col) const { return VideoCells(segment_, columns_, row_, col, 1).bytes; }

  std::uint16_t segment_;
  int row_;
  int columns_;
};

// Deletes the character at position p: the screen first (only character
// bytes move, every cell keeps its attribute), then the text.
void DeleteAt(Edit& edit, int p) {
  const int length = edit.Length();
  if (length < p) return;
  // The emulated adapter has no retrace signal, so the move is not
  // synchronised with the display.
  RowCharacters cells(edit.row - 1);
  const int first_col = edit.col - 1 + p - 1;  // 0-based column of position p
  for (int q = p; q < length; ++q) cells.Set(first_col + q - p, cells.Get(first_col + q - p + 1));
  cells.Set(first_col + length - p, kBlank);
  edit.text.erase(static_cast<std::size_t>(p - 1), 1);
}

// Blanks the field and, with EditExisting, shows the text again; the cursor
// returns to position 1.
void StartEdit(Edit& edit) {
  edit.pos = 1;
  PlaceCursor(edit, edit.pos);
  BiosWriteCharAttr(kPage, static_cast<std::uint8_t>(kBlank), edit.attr, edit.blanks);
  if (edit.Has(InputOption::EditExisting) && !edit.text.empty()) {
    for (char ch : edit.text) {
      WriteAtCursor(ch);
      ++edit.pos;
      PlaceCursor(edit, edit.pos);
    }
    edit.pos = 1;
  } else {
    edit.text.clear();
  }
}

// Types one printable character over position pos; true when it filled the
// field under AutoEnter, which ends the edit.
bool TypeCharacter(Edit& edit, char ch) {
  if (edit.Has(InputOption::UpperCase) && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch & ~0x20);
  if (!edit.allowed.empty() && edit.allowed.find(ch) == std::string_view::npos) return false;
  if (edit.pos > edit.max_len) return false;
  StoreAt(edit.text, edit.pos, ch);
  WriteAtCursor(ch);
  ++edit.pos;
  if (edit.Has(InputOption::DashMask) && (edit.pos == kFirstDash || edit.pos == kSecondDash)) {
    PlaceCursor(edit, edit.pos);
    WriteAtCursor(kDash);
    // The text holds the dash too, so that it reads as the field shows it;
    // never past the field, whose width is the text's capacity.
    if (edit.pos <= edit.max_len) StoreAt(edit.text, edit.pos, kDash);
    ++edit.pos;
  }
  return edit.pos > edit.max_len && edit.Has(InputOption::AutoEnter);
}

void DoEditingKey(Edit& edit, EditAction action) {
  const bool dashes = edit.Has(InputOption::DashMask);
  switch (action) {
    case EditAction::End: edit.pos = edit.Length() + 1; break;
    case EditAction::Left:
      if (edit.pos > 1) {
        --edit.pos;
        if (dashes && edit.pos == kSecondDash) edit.pos = kSecondDash - 1;
        if (dashes && edit.pos == kFirstDash) edit.pos = kFirstDash - 1;
      }
      break;
    case EditAction::Right:
      if (edit.pos < edit.Length() + 1) {
        ++edit.pos;
        if (dashes && edit.pos == kFirstDash) edit.pos = kFirstDash + 1;
        if (dashes && edit.pos == kSecondDash) edit.pos = kSecondDash + 1;
      }
      break;
    case EditAction::Restart: StartEdit(edit); break;
    case EditAction::Backspace:
      if (edit.pos > 1) {
        --edit.pos;
        // A dash goes together with the character before it.
        if (dashes && (edit.pos == kSecondDash || edit.pos == kFirstDash)) {
          DeleteAt(edit, edit.pos);
          --edit.pos;
        }
        DeleteAt(edit, edit.pos);
      }
      break;
    case EditAction::Home: edit.pos = 1; break;
    case EditAction::None: break;
  }
}

}  // namespace

KeyCode InputLine(std::string_view allowed, std::string& text, std::int16_t attr, std::int16_t row, std::int16_t col,
                  std::int16_t max_len, OptionSet options) {
  Edit edit{allowed.substr(0, std::min(allowed.size(), kAllowedCapacity)),
            text,
            static_cast<std::uint8_t>(attr & 0xFF),
            row,
            col,
            max_len & 0xFF,
            static_cast<std::uint16_t>(max_len),
            options};
  StartEdit(edit);
  for (;;) {
    PlaceCursor(edit, edit.pos);
    const KeyCode typed = ReadKeyCode();
    if (IsPrintable(typed)) {
      if (TypeCharacter(edit, static_cast<char>(typed))) return kKeyEnter;
      continue;
    }
    const EditAction action = FindFieldKey(typed).edit;
    if (action == EditAction::None) return typed;
    DoEditingKey(edit, action);
  }
}

}  // namespace dbdel
