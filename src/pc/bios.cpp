// The BIOS video, keyboard and system configuration services, answering from
// the session's machine profile and keeping the BIOS data area consistent.
// Only display page 0 holds text here; other pages' writes are dropped.
#include "pc/bios.h"

#include <algorithm>

#include "pc/cell_layout.h"
#include "pc/machine.h"
#include "pc/machine_state.h"
#include "pc/memory.h"

namespace dbdel {
namespace {

using detail::Machine;

void SetAh(Registers& r, std::uint8_t v) { r.ax = static_cast<std::uint16_t>((r.ax & 0x00FF) | v << 8); }
void SetAl(Registers& r, std::uint8_t v) { r.ax = static_cast<std::uint16_t>((r.ax & 0xFF00) | v); }
void SetBl(Registers& r, std::uint8_t v) { r.bx = static_cast<std::uint16_t>((r.bx & 0xFF00) | v); }
void SetBh(Registers& r, std::uint8_t v) { r.bx = static_cast<std::uint16_t>((r.bx & 0x00FF) | v << 8); }

// Writes ch (and attr, when given) count times from the page's cursor on,
// stopping at the end of the video segment. The cursor does not move.
void WriteAtCursor(std::uint8_t page, std::uint8_t ch, int attr, std::uint16_t count) {
  if (page != 0) return;
  const std::uint16_t pos = PeekWord(kBiosDataSegment, kBdaCursorPos);
  const CellRun run =
      VideoCells(DisplayedSegment(), PeekWord(kBiosDataSegment, kBdaColumns), pos >> 8, pos & 0xFF, count);
  for (std::size_t at = 0; at < run.bytes.size(); at += kCellBytes) {
    run.bytes[at] = ch;
    if (attr >= 0) run.bytes[at + 1] = static_cast<std::uint8_t>(attr);
  }
}

}  // namespace

void VideoInterrupt(Registers& r) {
  NoteActivity();
  const MachineProfile& p = Machine().profile;
  switch (r.ah()) {
    case 0x01: PokeWord(kBiosDataSegment, kBdaCursorShape, r.cx); break;
    case 0x02:
      if (r.bh() < 8) PokeWord(kBiosDataSegment, static_cast<std::uint16_t>(kBdaCursorPos + 2 * r.bh()), r.dx);
      break;
    case 0x03:
      if (r.bh() < 8) r.dx = PeekWord(kBiosDataSegment, static_cast<std::uint16_t>(kBdaCursorPos + 2 * r.bh()));
      r.cx = PeekWord(kBiosDataSegment, kBdaCursorShape);
      break;
    case 0x09: WriteAtCursor(r.bh(), r.al(), r.bl(), r.cx); break;
    case 0x0A: WriteAtCursor(r.bh(), r.al(), -1, r.cx); break;
    case 0x12:
      if (!p.ega_bios) break;
      if (r.bl() == 0x10) {
        SetBh(r, p.ega_bh);
        SetBl(r, 0x03);  // 256 KiB of display memory
        r.cx = 0x0009;   // feature and switch settings
      } else if (r.bl() == 0x34) {
        if (r.al() == 0) Machine().cursor_emulation = true;
        SetAl(r, 0x12);
      }
      break;
    case 0x15:
      if (p.model_byte == 0xF9) {
        r.es = kRomSegment;
        r.di = detail::kDisplayParamsOffset;
        SetAh(r, 0);
      }
      break;
    case 0x1A:
      if (r.al() == 0x00 && p.display_combination >= 0) {
        SetAl(r, 0x1A);
        SetBl(r, static_cast<std::uint8_t>(p.display_combination));
        SetBh(r, 0);
      }
      break;
    case 0x30:
      if (p.has_display_config_table) {
        r.cx = kRomSegment;
        r.dx = detail::kDisplayConfigOffset;
      }
      break;
    default: break;
  }
}

void KeyboardInterrupt(Registers& r) {
  detail::MachineState& m = Machine();
  switch (r.ah()) {
    case 0x00:
      NoteActivity();
      if (m.pending_key) {
        r.ax = *m.pending_key;
        m.pending_key.reset();
      } else {
        PresentScreen();
        r.ax = detail::SessionHost().WaitKey();
      }
      break;
    case 0x01: {
      // A check right after other work answers at once; a check repeated with
      // nothing done in between is an idle loop, so show the screen and let
      // the host wait for input instead of spinning.
      if (!m.pending_key) {
        const int wait_ms = m.activity ? 0 : detail::kIdleWaitMs;
        if (wait_ms != 0) PresentScreen();
        // The screen is shown before every key is taken, typed ahead or not.
        if (detail::SessionHost().KeyWaiting(wait_ms)) {
          PresentScreen();
          m.pending_key = detail::SessionHost().WaitKey();
        }
        m.activity = false;
      }
      r.zero = !m.pending_key.has_value();
      if (m.pending_key) r.ax = *m.pending_key;
      break;
    }
    default: NoteActivity(); break;
  }
}

void SystemInterrupt(Registers& r) {
  NoteActivity();
  const MachineProfile& p = Machine().profile;
  if (r.ah() == 0xC0 && p.has_config_service) {
    r.carry = false;
    SetAh(r, 0);
    r.es = kRomSegment;
    r.bx = detail::kConfigTableOffset;
  } else {
    r.carry = true;
    SetAh(r, 0x86);  // function not supported
  }
}

void BiosSetCursorShape(std::uint16_t shape) {
  Registers r;
  r.ax = 0x0100;
  r.cx = shape;
  VideoInterrupt(r);
}

void BiosSetCursorPos(std::uint8_t page, std::uint8_t row, std::uint8_t col) {
  Registers r;
  r.ax = 0x0200;
  r.bx = static_cast<std::uint16_t>(page << 8);
  r.dx = static_cast<std::uint16_t>(row << 8 | col);
  VideoInterrupt(r);
}

void BiosWriteCharAttr(std::uint8_t page, std::uint8_t ch, std::uint8_t attr, std::uint16_t count) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x0900 | ch);
  r.bx = static_cast<std::uint16_t>(page << 8 | attr);
  r.cx = count;
  VideoInterrupt(r);
}

void BiosWriteChar(std::uint8_t page, std::uint8_t ch, std::uint16_t count) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x0A00 | ch);
  r.bx = static_cast<std::uint16_t>(page << 8);
  r.cx = count;
  VideoInterrupt(r);
}

std::uint16_t BiosReadKey() {
  Registers r;
  r.ax = 0x0000;
  KeyboardInterrupt(r);
  return r.ax;
}

bool BiosKeyWaiting() {
  Registers r;
  r.ax = 0x0100;
  KeyboardInterrupt(r);
  return !r.zero;
}

bool CursorEmulationOn() { return Machine().cursor_emulation; }

}  // namespace dbdel
