// The emulated PC's state, shared by the platform's own modules only. The
// layers above reach it through the services of the other platform headers.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host.h"
#include "platform/machine.h"

namespace dbdel::detail {

inline constexpr std::uint32_t kMemoryBytes = 1u << 20;
inline constexpr std::uint16_t kConfigTableOffset = 0xE6F5;   // in the ROM segment
inline constexpr std::uint16_t kDisplayParamsOffset = 0xF000;  // INT 10h 15h table
inline constexpr std::uint16_t kDisplayConfigOffset = 0xF100;  // INT 10h 30h table
inline constexpr int kIdleWaitMs = 100;  // how long an idle keystroke check lets the host wait (input ends it at once)

struct MachineState {
  Host* host = nullptr;
  MachineProfile profile;
  std::uint64_t session = 0;
  std::vector<std::uint8_t> memory;  // kMemoryBytes: Machine() sizes it once, sessions clear it
  bool activity = true;                        // a service ran since the last keystroke check
  std::optional<std::uint16_t> pending_key;    // a key seen by the keystroke check, not yet taken
  std::optional<DisplayedPage> last_presented;
  bool cursor_emulation = false;
  bool printer_open = false;
};

MachineState& Machine();
// The host of the running session; a call without a session is a programming error.
Host& SessionHost();
// Text rows of the display: the BIOS count on EGA-class adapters, else 25.
int TextRows();

}  // namespace dbdel::detail
