// The question box and the yes/no question.
#include "main/message_box.h"

#include "input/line_editor.h"
#include "screen/message_lines.h"
#include "screen/window_stack.h"
#include "settings/screen_settings.h"

namespace dbdel {

// Asks within a window that lives only as long as the question: AskYesNo opens it, reads one
// character limited to Y and N, and closes it last, since the answer cell is meant to lie inside
// the box.
void MessageBox(const ScreenSettings& settings, std::int16_t row, std::string_view text) {
  OpenLinesBox(row, text, {settings.NormalAttr, true, 0});
}

std::string AskYesNo(const ScreenSettings& settings, std::int16_t row, std::string_view question,
                     std::int16_t answer_row, std::int16_t answer_col) {
  MessageBox(settings, row, question);
  std::string answer;
  InputLine("YN", answer, settings.NormalAttr, answer_row, answer_col, 1,
            Options({InputOption::UpperCase, InputOption::AutoEnter}));
  CloseWindow();
  return answer;
}

}  // namespace dbdel
