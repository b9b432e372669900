// The emulated PC as a whole: which machine it is (its profile) and one run
// of it (a session).
//
// A profile says what the BIOS and the video hardware answer, so that the
// video detection can be run against every adapter it knows. A session owns
// every part of the PC (memory, BIOS data area, files, heap, console), made
// from a profile and bound to its two seams, a host and a file system, and
// the state of the layers above that
// lives as long as it (SessionOwned); the PC's services work on the
// running session.
#pragma once

#include <cstdint>
#include <memory>

#include "pc/file_system.h"
#include "pc/host.h"

namespace dbdel {

namespace detail {
struct MachineState;
}  // namespace detail

struct MachineProfile {
  std::uint8_t model_byte = 0xFC;            // ROM F000:FFFE and the INT 15h C0h table's byte 2
  bool has_config_service = true;            // INT 15h C0h answers (carry clear)
  std::uint8_t video_mode = 3;               // 0040:0049
  std::uint16_t columns = 80;                // 0040:004A
  std::uint8_t rows_minus_one = 24;          // 0040:0084
  std::uint16_t equipment_word = 0x0020;     // 0040:0010; bits 4-5: 10b colour 80x25, 11b monochrome
  std::uint16_t crtc_port = 0x03D4;          // 0040:0063
  std::uint8_t ega_info = 0x60;              // 0040:0087; bit 3 set: the EGA is not the active display
  int display_combination = 8;               // INT 10h 1A00h active display code; -1: service missing
  bool ega_bios = true;                      // INT 10h 12h/BL=10h answers
  std::uint8_t ega_bh = 0;                   // its BH: 0 colour, 1 monochrome
  bool has_display_config_table = false;     // INT 10h 30h returns a table address in CX:DX
  std::uint8_t display_config_byte2 = 0xFF;  // that table's byte at offset 2
  bool lcd_display = false;                  // INT 10h 15h: parameter table starts with 5140h
  std::uint16_t cursor_shape = 0x0607;       // 0040:0060; high byte start line, low byte end line
  std::uint32_t heap_bytes = 400'000;        // free memory; the largest block is all of it
  bool has_printer = true;                   // LPT1 exists
};

// A VGA colour adapter in mode 3, 80 x 25: the default machine.
MachineProfile VgaColourProfile();
// A monochrome display adapter in mode 7.
MachineProfile MonochromeProfile();
// A colour graphics adapter with no EGA or VGA BIOS, in the given mode.
MachineProfile ColourGraphicsProfile(std::uint8_t mode = 3);
// An EGA as the active colour display, answering the EGA information call only.
MachineProfile EgaProfile();
// A PCjr (model byte FDh) in mode 3.
MachineProfile PcjrProfile();
// A PC Convertible (model byte F9h) with its liquid-crystal display.
MachineProfile ConvertibleProfile();

// One run of the PC. Constructing it makes the whole machine from the
// profile, bound to the host and the file system, and makes it the running one; destroying it
// drops the layers' state, closes every file the program left open, as DOS
// does at exit, and resumes the session it was started inside, if any.
class MachineSession {
 public:
  MachineSession(Host& host, FileSystem& files, const MachineProfile& profile = VgaColourProfile());
  ~MachineSession();
  MachineSession(const MachineSession&) = delete;
  MachineSession& operator=(const MachineSession&) = delete;

 private:
  std::unique_ptr<detail::MachineState> state_;
  detail::MachineState* outer_ = nullptr;
};

namespace detail {
// The running session's layer state under key, made by make the first time.
void* SessionObject(const void* key, std::shared_ptr<void> (*make)());
// One address per type, naming its state.
template <typename T>
inline constexpr char kSessionKey = 0;
}  // namespace detail

// The running session's T, a layer's state that lives exactly as long as the
// session: made (value-initialised) on first use, destroyed when the session
// ends (newest first), before the PC's own state, so that heap blocks it
// holds go back to a budget that still exists.
template <typename T>
T& SessionOwned() {
  auto make = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
  return *static_cast<T*>(detail::SessionObject(&detail::kSessionKey<T>, make));
}

// The session's host and file system.
Host& CurrentHost();
FileSystem& CurrentFileSystem();

// The page on show: page 0 of the displayed segment, with the BIOS cursor.
DisplayedPage CurrentDisplayedPage();
// Hands the page on show to the host, unless it is the page presented last.
void PresentScreen();

// The ending signal the host has been sent, or 0 (Host::EndSignal).
int PendingEndSignal();

// Counts a service call other than the keystroke check, which idles only
// when it is asked again with nothing done in between (bios.cpp).
void NoteActivity();

// Speaker, delays and the printer device.
void SpeakerOn(int hz);
void SpeakerOff();
void DelayMs(int ms);
// Opens LPT1 for output when the machine has one; nothing is ever written to it.
void OpenPrinter();

}  // namespace dbdel
