// The machine profiles, the session that resets the PC, presenting the
// screen, the speaker, delays, the printer device and the program's end.
#include "pc/machine.h"

#include <algorithm>
#include <cassert>
#include <span>
#include <utility>

#include "pc/cell_layout.h"
#include "pc/console.h"
#include "pc/dos_files.h"
#include "pc/machine_state.h"
#include "pc/memory.h"
#include "pc/program_end.h"

namespace dbdel {
namespace detail {
namespace {

MachineState* g_running = nullptr;  // not owned: the running session's state
std::uint64_t g_sessions_started = 0;

}  // namespace

MachineState& Machine() {
  assert(g_running != nullptr && "no MachineSession is running");
  return *g_running;
}

MachineState* RunningMachine() { return g_running; }

Host& SessionHost() { return *Machine().host; }

void* SessionObject(const void* key, std::shared_ptr<void> (*make)()) {
  for (const auto& [made_key, object] : Machine().layers) {
    if (made_key == key) return object.get();
  }
  // Made before it is listed: a state whose making needs another's comes
  // after that one, and so goes before it at the session's end.
  std::shared_ptr<void> object = make();
  return Machine().layers.emplace_back(key, std::move(object)).second.get();
}

int TextRows() {
  const MachineState& m = Machine();
  if (!m.profile.ega_bios) return 25;
  return PeekByte(kBiosDataSegment, kBdaRowsMinusOne) + 1;
}

}  // namespace detail

using detail::Machine;

MachineProfile VgaColourProfile() { return MachineProfile{}; }

MachineProfile MonochromeProfile() {
  MachineProfile p;
  p.model_byte = 0xFF;
  p.has_config_service = false;
  p.video_mode = 7;
  p.equipment_word = 0x0030;
  p.crtc_port = 0x03B4;
  p.display_combination = -1;
  p.ega_bios = false;
  p.cursor_shape = 0x0B0C;
  return p;
}

MachineProfile ColourGraphicsProfile(std::uint8_t mode) {
  MachineProfile p;
  p.model_byte = 0xFF;
  p.has_config_service = false;
  p.video_mode = mode;
  p.columns = mode <= 1 ? 40 : 80;
  p.equipment_word = mode <= 1 ? 0x0010 : 0x0020;
  p.display_combination = -1;
  p.ega_bios = false;
  return p;
}

MachineProfile EgaProfile() {
  MachineProfile p;
  p.model_byte = 0xFC;
  p.display_combination = -1;
  p.ega_bios = true;
  p.ega_bh = 0;
  p.ega_info = 0x60;  // bit 3 clear: the EGA is the active display
  return p;
}

MachineProfile PcjrProfile() {
  MachineProfile p = ColourGraphicsProfile(3);
  p.model_byte = 0xFD;
  return p;
}

MachineProfile ConvertibleProfile() {
  MachineProfile p = ColourGraphicsProfile(3);
  p.model_byte = 0xF9;
  p.has_config_service = true;
  p.lcd_display = true;
  return p;
}

namespace {

void WriteRomTables(const MachineProfile& p) {
  PokeByte(kRomSegment, kRomModelByte, p.model_byte);
  // System configuration table: length word, model, submodel, revision, features.
  PokeWord(kRomSegment, detail::kConfigTableOffset, 8);
  PokeByte(kRomSegment, detail::kConfigTableOffset + 2, p.model_byte);
  // Physical display parameters: the first word names the display.
  PokeWord(kRomSegment, detail::kDisplayParamsOffset, p.lcd_display ? 0x5140 : 0x5153);
  PokeByte(kRomSegment, detail::kDisplayConfigOffset + 2, p.display_config_byte2);
}

void WriteBiosDataArea(const MachineProfile& p) {
  PokeWord(kBiosDataSegment, kBdaEquipment, p.equipment_word);
  PokeByte(kBiosDataSegment, kBdaVideoMode, p.video_mode);
  PokeWord(kBiosDataSegment, kBdaColumns, p.columns);
  PokeWord(kBiosDataSegment, 0x4C, 0x1000);  // regen buffer length
  PokeWord(kBiosDataSegment, kBdaCursorShape, p.cursor_shape);
  PokeByte(kBiosDataSegment, kBdaActivePage, 0);
  PokeWord(kBiosDataSegment, kBdaCrtcPort, p.crtc_port);
  PokeByte(kBiosDataSegment, kBdaRowsMinusOne, p.rows_minus_one);
  PokeByte(kBiosDataSegment, kBdaEgaInfo, p.ega_info);
}

}  // namespace

MachineSession::MachineSession(Host& host, FileSystem& files, const MachineProfile& profile)
    : state_(std::make_unique<detail::MachineState>()), outer_(detail::g_running) {
  detail::MachineState& m = *state_;
  m.session = ++detail::g_sessions_started;
  m.host = &host;
  m.file_system = &files;
  m.profile = profile;
  m.memory = detail::MakeMemory();
  m.heap_free = profile.heap_bytes;
  detail::g_running = state_.get();
  WriteRomTables(profile);
  WriteBiosDataArea(profile);
  ResetConsole();
  m.activity = true;
}

MachineSession::~MachineSession() {
  // The layers' state goes first, newest first, while the heap its blocks
  // count against is still there.
  auto& layers = state_->layers;
  while (!layers.empty()) {
    std::shared_ptr<void> last = std::move(layers.back().second);
    layers.pop_back();
    last.reset();  // out of the list first: its destructor may still reach other layers' state
  }
  DosCloseAll();
  detail::g_running = outer_;
}

Host& CurrentHost() { return detail::SessionHost(); }
FileSystem& CurrentFileSystem() { return *Machine().file_system; }

void NoteActivity() { Machine().activity = true; }

int PendingEndSignal() { return detail::SessionHost().EndSignal(); }

namespace {

// The page on show where it lies: video memory and the BIOS cursor, read
// without copying the cells.
struct PageInMemory {
  int rows = 0;
  int cols = 0;
  std::span<const std::uint8_t> video;  // the cells inside the segment
  std::size_t bytes = 0;                // rows * cols cells; those past the segment show as zeros
  int cursor_row = 0;
  int cursor_col = 0;
  bool cursor_visible = true;
};

PageInMemory PageOnShow() {
  PageInMemory page;
  page.rows = detail::TextRows();
  page.cols = PeekWord(kBiosDataSegment, kBdaColumns);
  const auto cells = static_cast<std::size_t>(page.rows) * static_cast<std::size_t>(page.cols);
  page.video = VideoCells(DisplayedSegment(), page.cols, 0, 0, cells).bytes;
  page.bytes = cells * kCellBytes;
  const std::uint16_t pos = PeekWord(kBiosDataSegment, kBdaCursorPos);
  page.cursor_row = pos >> 8;
  page.cursor_col = pos & 0xFF;
  page.cursor_visible = (PeekWord(kBiosDataSegment, kBdaCursorShape) & kCursorHiddenBit) == 0;
  return page;
}

bool PageAlreadyShown(const DisplayedPage& shown, const PageInMemory& page) {
  if (shown.rows != page.rows || shown.cols != page.cols || shown.cursor_row != page.cursor_row ||
      shown.cursor_col != page.cursor_col || shown.cursor_visible != page.cursor_visible ||
      shown.cells.size() != page.bytes)
    return false;
  const auto past_video = shown.cells.begin() + static_cast<std::ptrdiff_t>(page.video.size());
  return std::equal(page.video.begin(), page.video.end(), shown.cells.begin()) &&
         std::all_of(past_video, shown.cells.end(), [](std::uint8_t b) { return b == 0; });
}

// Copies the page into out, reusing its storage.
void CopyPage(const PageInMemory& page, DisplayedPage& out) {
  out.rows = page.rows;
  out.cols = page.cols;
  out.cells.assign(page.video.begin(), page.video.end());
  out.cells.resize(page.bytes, 0);
  out.cursor_row = page.cursor_row;
  out.cursor_col = page.cursor_col;
  out.cursor_visible = page.cursor_visible;
}

}  // namespace

DisplayedPage CurrentDisplayedPage() {
  DisplayedPage page;
  CopyPage(PageOnShow(), page);
  return page;
}

// The page is compared where it lies in video memory, and copied only when it
// changed (into the storage of the page shown before that), as the host is
// asked to show it before every key and every idle wait.
void PresentScreen() {
  detail::MachineState& m = Machine();
  const PageInMemory page = PageOnShow();
  if (m.last_presented && PageAlreadyShown(*m.last_presented, page)) return;
  CopyPage(page, m.presenting);
  detail::SessionHost().Present(m.presenting);
  if (!m.last_presented) m.last_presented.emplace();
  std::swap(*m.last_presented, m.presenting);
}

void SpeakerOn(int hz) {
  NoteActivity();
  detail::SessionHost().Tone(hz);
}

void SpeakerOff() {
  NoteActivity();
  detail::SessionHost().Tone(0);
}

void DelayMs(int ms) {
  NoteActivity();
  PresentScreen();
  detail::SessionHost().Sleep(ms);
}

void OpenPrinter() {
  NoteActivity();
  Machine().printer_open = Machine().profile.has_printer;
}

void EndProgram(int status) { throw ProgramEnd{status}; }

}  // namespace dbdel
