// The BIOS services the system calls: video (INT 10h), keyboard (INT 16h) and
// system configuration (INT 15h), register for register, plus typed wrappers
// for the calls made often. Their answers come from the session's machine
// profile; they keep the BIOS data area consistent.
#pragma once

#include <cstdint>

namespace dbdel {

struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, es = 0;
  bool carry = false;
  bool zero = false;

  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
  std::uint8_t bh() const { return static_cast<std::uint8_t>(bx >> 8); }
  std::uint8_t bl() const { return static_cast<std::uint8_t>(bx & 0xFF); }
  std::uint8_t ch() const { return static_cast<std::uint8_t>(cx >> 8); }
  std::uint8_t cl() const { return static_cast<std::uint8_t>(cx & 0xFF); }
  std::uint8_t dh() const { return static_cast<std::uint8_t>(dx >> 8); }
  std::uint8_t dl() const { return static_cast<std::uint8_t>(dx & 0xFF); }
};

// INT 10h: 01h cursor shape (CX), 02h cursor position (BH page, DH row, DL
// column, 0-based), 09h character and attribute CX times (AL, BL, BH page),
// 0Ah character only CX times, 12h/BL=10h EGA information (BH, BL answered),
// 12h/BL=34h cursor emulation (AL 0 on), 15h physical display parameters
// (ES:DI table), 1A00h display combination (AL 1Ah, BL active code),
// 30h display configuration (CX:DX table address or 0).
void VideoInterrupt(Registers& r);
// INT 16h: 00h waits for a key and takes it (AX = scan << 8 | char);
// 01h: ZF clear and AX the key when one is waiting, else ZF set.
void KeyboardInterrupt(Registers& r);
// INT 15h: C0h system configuration (carry clear, ES:BX table) where the machine has it.
void SystemInterrupt(Registers& r);

// Typed forms.
void BiosSetCursorShape(std::uint16_t shape);                                                        // 01h
void BiosSetCursorPos(std::uint8_t page, std::uint8_t row, std::uint8_t col);                        // 02h, 0-based
void BiosWriteCharAttr(std::uint8_t page, std::uint8_t ch, std::uint8_t attr, std::uint16_t count);  // 09h
void BiosWriteChar(std::uint8_t page, std::uint8_t ch, std::uint16_t count);                         // 0Ah
std::uint16_t BiosReadKey();                                                                         // INT 16h 00h
bool BiosKeyWaiting();                                                                               // INT 16h 01h

// Whether cursor emulation was switched on (INT 10h 12h/BL=34h, AL=0).
bool CursorEmulationOn();

}  // namespace dbdel
