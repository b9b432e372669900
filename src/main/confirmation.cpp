// The confirmation box and the removal.
#include "main/confirmation.h"

#include "input/line_editor.h"
#include "main/message_box.h"
#include "main/removal_state.h"
#include "screen/window_stack.h"
#include "settings/screen_settings.h"

namespace dbdel {

void ConfirmAndRemove(RecordFile file, std::int32_t record) {
  MessageBox(13, "Are you sure you want to?  (Y/N)");
  KeyCode key = 0;
  InputLine(key, "YN", Answer, NormalAttr, 15, 43, 1, Options({UpperCase, AutoEnter}));
  CloseWindow();
  if (Answer == "Y") DeleteRecord(file, record);
}

}  // namespace dbdel
