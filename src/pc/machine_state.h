// The emulated PC's state, shared by the PC's own modules only. The
// layers above reach it through the services of the other PC headers.
//
// One MachineState exists per MachineSession, owned by it; the PC's
// services work on the running session's state. Nothing of the PC lives in
// a static of its own, so no rule about the order of static destruction
// applies.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/file_system.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace dbdel::detail {

inline constexpr std::uint32_t kMemoryBytes = 1u << 20;
inline constexpr std::uint16_t kConfigTableOffset = 0xE6F5;    // in the ROM segment
inline constexpr std::uint16_t kDisplayParamsOffset = 0xF000;  // INT 10h 15h table
inline constexpr std::uint16_t kDisplayConfigOffset = 0xF100;  // INT 10h 30h table
// How long an idle keystroke check lets the host wait: until a key comes.
// Nothing else can change what a check repeated with nothing done in
// between would answer, and the host still acts on signals meanwhile.
inline constexpr int kIdleWaitMs = kWaitUntilKey;

// The PC's memory, kMemoryBytes, freed with std::free.
struct FreeMemory {
  void operator()(std::uint8_t* bytes) const { std::free(bytes); }
};
using MemoryBytes = std::unique_ptr<std::uint8_t[], FreeMemory>;
// The PC's memory, all zeros, made without writing to it: a block this large
// comes from calloc as fresh pages of the system, zero until first touched,
// so a run pays only for the pages it uses.
MemoryBytes MakeMemory();

// The text console's window (0-based, inclusive), attribute and key state.
struct ConsoleState {
  int left = 0, top = 0, right = 79, bottom = 24;
  std::uint8_t attr = 0x07;
  bool check_snow = false;
  int pending_scan = -1;  // the scan code still to deliver after an extended key's 0
};

// A DOS handle: the file seam's descriptor and its byte position.
struct OpenHandle {
  int fd = -1;
  std::uint64_t position = 0;
};

// The DOS file services' handles and the runtime's pending I/O result.
struct FileState {
  std::map<std::uint16_t, OpenHandle> handles;
  std::uint16_t pending = 0;
  int extended_error = 0;  // the last service's system error (DosExtendedError)
};

struct MachineState {
  Host* host = nullptr;
  FileSystem* file_system = nullptr;
  MachineProfile profile;
  std::uint64_t session = 0;                 // 1 for the first session of the process, then counting up
  MemoryBytes memory;                        // kMemoryBytes
  std::uint8_t mono_blank = 0;               // B000h's 4 KiB filled blank (bit n: the n-th), on first use
  std::uint8_t colour_blank = 0;             // B800h's likewise
  bool activity = true;                      // a service ran since the last keystroke check
  std::optional<std::uint16_t> pending_key;  // a key seen by the keystroke check, not yet taken
  std::optional<DisplayedPage> last_presented;
  DisplayedPage presenting;  // the storage of the page being presented, kept between presents
  bool cursor_emulation = false;
  bool printer_open = false;
  std::uint32_t heap_free = 0;  // the heap budget: one free block of this size
  ConsoleState console;
  FileState files;
  // The state of the layers above (SessionOwned), by key, in the order made.
  std::vector<std::pair<const void*, std::shared_ptr<void>>> layers;
};

// The running session's state; a call without a session is a programming error.
MachineState& Machine();
// The running session's state, or none between sessions.
MachineState* RunningMachine();
// The host of the running session.
Host& SessionHost();
// Text rows of the display: the BIOS count on EGA-class adapters, else 25.
int TextRows();

}  // namespace dbdel::detail
