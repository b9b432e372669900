// The confirmation box and the removal.
#include "main/confirmation.h"

#include "input/line_editor.h"
#include "main/message_box.h"
#include "main/removal_state.h"
#include "screen/window_stack.h"
#include "settings/screen_settings.h"

namespace dbdel {
namespace {

// The chain's end value put into a removed record when the file's header has
// none: a 0 there would leave the record reading as an entry in use.
constexpr std::int32_t kChainEnd = -1;

}  // namespace

void ConfirmAndRemove(RecordFile file, std::int32_t record) {
  MessageBox(13, "Are you sure you want to?  (Y/N)");
  KeyCode key = 0;
  InputLine(key, "YN", Answer, NormalAttr, 15, 43, 1, Options({UpperCase, AutoEnter}));
  CloseWindow();
  if (Answer != "Y") return;
  if (file.FirstFree == 0) file.FirstFree = kChainEnd;  // only the copy: the header keeps its bytes
  DeleteRecord(file, record);
}

}  // namespace dbdel
