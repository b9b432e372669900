// The multi-line text boxes and the status line with arbitrary texts, also
// beyond the callers' limits (lines over 74 characters, texts over 253, more
// than ten lines, rows off the screen, more boxes than the window stack
// holds, too little heap): MessageBox, ShowMessage, and SpreadItems with the
// status line it makes. Nothing may be written outside video memory (the
// cursor's words of the BIOS data area excepted), and the window stack must
// give back every window and every heap byte it took.
//
// Input layout: which (0 MessageBox, 1 ShowMessage, 2 SpreadItems, modulo
// 3), a box count (1 + byte mod 32), the row and NormalAttr as 16-bit
// little-endian values, a heap byte (0: the usual heap; else 64 x byte
// bytes), then the text, all the rest.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fields/field_grid.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/memory_watch.h"
#include "main/message_box.h"
#include "pc/heap.h"
#include "pc/machine.h"
#include "screen/message_window.h"
#include "screen/video.h"
#include "screen/window_stack.h"
#include "settings/screen_settings.h"
#include "support/file_double.h"

namespace dbdel::fuzzing {
namespace {

constexpr std::size_t kMaxText = 2048;
constexpr std::uint16_t kEscapes[] = {kEsc, kPause};

void RunOne(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  auto byte = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  auto word = [&]() { return static_cast<std::int16_t>(byte() | byte() << 8); };
  const int which = byte() % 3;
  const int boxes = 1 + byte() % 32;
  const std::int16_t row = word();
  const std::int16_t attr = word();
  const std::uint8_t heap = byte();
  std::string text(reinterpret_cast<const char*>(data + at), std::min(size - at, kMaxText));

  FuzzHost host({}, kEscapes, 4000);
  MachineProfile profile = VgaColourProfile();
  if (heap != 0) profile.heap_bytes = 64u * heap;
  testing::FileDouble files;
  MachineSession pc(host, files, profile);
  InitVideo();
  const ScreenSettings settings{attr, 0, kColourSegment};
  InitWindows(attr, true);
  const std::vector<std::uint8_t>& before = SnapshotMemory();
  const std::uint32_t heap_before = HeapMemAvail();

  switch (which) {
    case 0:
      for (int i = 0; i < boxes; ++i) MessageBox(settings, row, text);
      for (int i = 0; i < boxes; ++i) CloseWindow();
      break;
    case 1: ShowMessage(row, text); break;
    default:
      SpreadItems(text);
      WriteStatusLine(settings, text);
      break;
  }

  if (const auto changed = ChangedOutside(before, {kMonoVideo, kColourVideo, kBiosCursor})) {
    Fail("a write outside video memory, at linear address " + std::to_string(*changed));
  }
  if (WindowCount() != 0) Fail("a window is still open");
  if (HeapMemAvail() != heap_before) Fail("the window stack did not give back all its heap");
}

}  // namespace
}  // namespace dbdel::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dbdel::fuzzing::RunOne(data, size);
  return 0;
}
