// The line editor with arbitrary options, field sizes, allowed characters,
// texts and keys. Within the callers' limits (MaxLen 0 to 254, a field that
// fits on its row, with the dash mask's cells, a text no longer than its capacity and, with
// EditExisting, no longer than MaxLen) every write must stay in the field's
// row, the text must never grow past its capacity, the field must show the
// text, and the edit must end on a key that ends edits. Beyond those limits
// the editor must still stay in memory and keep the text within MaxLen.
//
// Input layout: mode (01h beyond the limits, 02h monochrome machine),
// options, then 6 bytes of field: within the limits MaxLen (mod 81), column,
// row, attribute, capacity; beyond them MaxLen, column and row as 16-bit
// little-endian values. Then the allowed characters and the text, each as a
// length byte and its bytes, then keys as DecodeKeys reads them.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_host.h"
#include "fuzz/memory_watch.h"
#include "input/line_editor.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "support/file_double.h"

namespace dbdel::fuzzing {
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr std::size_t kMaxCapacity = 255;
constexpr std::uint16_t kEscOnly[] = {kEsc};

struct Field {
  bool beyond = false;
  bool mono = false;
  OptionSet options = 0;
  std::int16_t max_len = 0;
  std::int16_t col = 1;
  std::int16_t row = 1;
  std::int16_t attr = 0;
  std::size_t capacity = kMaxCapacity;
  std::string allowed;
  std::string text;
  std::vector<std::uint16_t> keys;
};

Field Parse(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  auto byte = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  auto word = [&]() { return static_cast<std::int16_t>(byte() | byte() << 8); };
  auto text = [&]() {
    const std::size_t n = std::min<std::size_t>(byte(), size - at);
    std::string out(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return out;
  };
  Field f;
  const std::uint8_t mode = byte();
  f.beyond = mode & 0x01;
  f.mono = mode & 0x02;
  f.options = byte();
  if (f.beyond) {
    f.max_len = word();
    f.col = word();
    f.row = word();
  } else {
    f.max_len = static_cast<std::int16_t>(byte() % (kColumns + 1));
    f.col = static_cast<std::int16_t>(1 + byte() % (kColumns + 1 - f.max_len));
    f.row = static_cast<std::int16_t>(1 + byte() % kRows);
    f.attr = byte();
    f.capacity = static_cast<std::size_t>(f.max_len) + byte() % (kMaxCapacity + 1 - f.max_len);
    byte();
  }
  // With the dash mask a field 2 or 5 wide shows its dash in the cell after
  // it, so that cell belongs to the field too and must be on the row.
  if (!f.beyond && HasOption(f.options, InputOption::DashMask) && (f.max_len == 2 || f.max_len == 5) &&
      f.col + f.max_len > kColumns) {
    --f.col;
  }
  f.allowed = text();
  f.text = text();
  if (!f.beyond) {
    f.text.resize(std::min(f.text.size(), f.capacity));
    if (HasOption(f.options, InputOption::EditExisting)) f.text.resize(std::min<std::size_t>(f.text.size(), f.max_len));
  }
  f.keys = DecodeKeys({data + at, size - at});
  return f;
}

bool EndsEdits(KeyCode key) {
  if (key >= 32 && key <= 126) return false;
  return key != kKeyEnd && key != kKeyLeft && key != kKeyRight && key != kKeyCtrlBackspace && key != kKeyBackspace &&
         key != kKeyHome;
}

void RunOne(const std::uint8_t* data, std::size_t size) {
  Field f = Parse(data, size);
  FuzzHost host(f.keys, kEscOnly, 1);
  testing::FileDouble files;
  MachineSession pc(host, files, f.mono ? MonochromeProfile() : VgaColourProfile());
  const std::vector<std::uint8_t>& before = SnapshotMemory();
  const std::size_t longest = std::max(f.text.size(), static_cast<std::size_t>(f.max_len & 0xFF));

  const KeyCode key = InputLine(f.allowed, f.text, f.attr, f.row, f.col, f.max_len, f.options);

  if (!EndsEdits(key)) Fail("the edit ended on a key that does not end edits");
  if (f.beyond) {
    if (f.text.size() > longest) Fail("the text grew past MaxLen");
    return;
  }
  if (f.text.size() > f.capacity) Fail("the text grew past its capacity");
  if (f.text.size() > static_cast<std::size_t>(f.max_len)) Fail("the text grew past the field");

  const std::uint32_t segment = f.mono ? kMonoVideo.begin : kColourVideo.begin;
  const std::uint32_t row_start = segment + static_cast<std::uint32_t>(f.row - 1) * kColumns * 2;
  if (const auto at = ChangedOutside(before, {{row_start, row_start + kColumns * 2}, kBiosCursor})) {
    Fail("a write outside the field's row, at linear address " + std::to_string(*at));
  }
  // The dash mask leaves the text's dash positions unsettled; otherwise the
  // field shows exactly the text, then blanks.
  if (HasOption(f.options, InputOption::DashMask)) return;
  const std::uint16_t seg = f.mono ? kMonoSegment : kColourSegment;
  for (int p = 1; p <= f.max_len; ++p) {
    const auto offset = static_cast<std::uint16_t>(((f.row - 1) * kColumns + f.col - 1 + p - 1) * 2);
    const char shown = static_cast<char>(PeekByte(seg, offset));
    const char wanted = p <= static_cast<int>(f.text.size()) ? f.text[static_cast<std::size_t>(p - 1)] : ' ';
    if (shown != wanted) Fail("the field does not show the text at position " + std::to_string(p));
  }
}

}  // namespace
}  // namespace dbdel::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dbdel::fuzzing::RunOne(data, size);
  return 0;
}
