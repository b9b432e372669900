// Flag bits, field stepping, the status line and the editing of one field.
#include "fields/field_grid.h"

#include <algorithm>
#include <span>
#include <vector>

#include "input/field_keys.h"
#include "input/key_code.h"
#include "pc/memory.h"
#include "screen/video.h"
#include "settings/screen_settings.h"
#include "text/text_helpers.h"

namespace dbdel {

namespace {

constexpr int kFlagBits = 8;
constexpr std::string_view kItemBreak = "  ";
constexpr int kLineWidth = 80;
constexpr int kSpreadWidth = 78;
constexpr int kMaxGap = 25;

constexpr std::uint8_t kStatusRow = 25;
constexpr std::uint8_t kPromptTopRow = 21;
constexpr std::uint8_t kPromptRows = 3;
constexpr std::uint8_t kCentreCol = 40;
constexpr int kGridRowCells = 80;  // rows of 80 cells (160 bytes) in video memory, whatever the screen's width
constexpr std::int16_t kBlink = 0x80;

std::string_view CutTo(std::string_view text, std::size_t capacity) {
  return text.substr(0, std::min(text.size(), capacity));
}

// Splits text into the items that pairs of blanks end; the text is taken to
// end in such a pair. A lone blank left after the last pair ends the text.
std::vector<std::string> SplitItems(std::string text) {
  text += kItemBreak;
  std::vector<std::string> items;
  for (std::size_t at = text.find(kItemBreak); at != std::string::npos; at = text.find(kItemBreak)) {
    items.push_back(text.substr(0, at));
    text.erase(0, at + kItemBreak.size());
  }
  return items;
}

// The attribute byte of the cell at (row, col) in video memory, on rows of
// 80 cells; 0 for a cell outside the segment.
std::uint8_t ReadAttrAt(std::uint16_t segment, std::uint8_t row, std::uint8_t col) {
  const std::span<std::uint8_t> cell = VideoCells(segment, kGridRowCells, row - 1, col - 1, 1).bytes;
  return cell.empty() ? 0 : cell[1];
}

}  // namespace

void SetFlagBit(int n, std::uint8_t& flags) {
  if (n >= 0 && n < kFlagBits) flags = static_cast<std::uint8_t>(flags | (1u << n));
}

bool TestFlagBit(int n, std::uint8_t flags) { return n >= 0 && n < kFlagBits && ((flags >> n) & 1u) != 0; }

std::int16_t StepFieldIndex(KeyCode key, std::int16_t index, std::int16_t low, std::int16_t high) {
  switch (FindFieldKey(key).step) {
    case FieldStep::Back: --index; return index < low ? high : index;
    case FieldStep::Forward: ++index; return index > high ? low : index;
    case FieldStep::Stay: return index;
  }
  return index;
}

void SpreadItems(std::string& text) {
  const std::vector<std::string> items = SplitItems(text);
  const int count = static_cast<int>(items.size());
  int total = 0;
  for (const std::string& item : items) total += static_cast<int>(item.size());
  const int gap = (kSpreadWidth - total) / (count + 1);  // truncates towards zero
  const std::string pad = PadRight("", std::min(gap, kMaxGap));
  std::string line = pad;
  for (const std::string& item : items) line += item + pad;
  text = Centre(line, kLineWidth);
}

void WriteStatusLine(const ScreenSettings& settings, std::string_view text) {
  WriteAt(kStatusRow, 1, settings.NormalAttr, text);
}

KeyCode EditField(const ScreenSettings& settings, std::string& text, const ScreenField& field, std::string_view status,
                  const PromptLines& prompt_lines, std::string_view allowed) {
  const std::int16_t normal = settings.NormalAttr;
  ShowCursor();
  FillBox(kPromptTopRow, 1, kPromptRows, kLineWidth, normal, ' ');
  for (std::uint8_t i = 0; i < kPromptRows; ++i) {
    const std::string_view line = CutTo(prompt_lines[i], kLineCapacity);
    if (!line.empty()) WriteCentred(static_cast<std::uint8_t>(kPromptTopRow + i), kCentreCol, kCentreCol, normal, line);
  }
  WriteAt(kStatusRow, 1, normal, CutTo(status, kLineCapacity));
  const std::uint8_t saved = ReadAttrAt(settings.VideoSegment, field.EntryRow, field.EntryCol);
  const std::int16_t entry = settings.EntryAttr;
  const std::int16_t attr =
      TestFlagBit(kPickField, field.FieldFlags) ? static_cast<std::int16_t>(entry | kBlink) : entry;
  const KeyCode key =
      InputLine(allowed, text, attr, field.EntryRow, field.EntryCol, field.EntryLength, field.InputOptions);
  SetBoxAttribute(field.EntryRow, field.EntryCol, 1, field.EntryLength, saved);
  HideCursor();
  return key;
}

}  // namespace dbdel
