// Reading one key from the BIOS keyboard service.
#include "input/key_code.h"

#include "pc/bios.h"

namespace dbdel {

KeyCode ReadKeyCode() {
  // The PC's keystroke check idles when it is asked again and again, so this
  // loop does not spin the host's CPU.
  while (!BiosKeyWaiting()) {
  }
  return KeyCodeFromBiosWord(BiosReadKey());
}

}  // namespace dbdel
