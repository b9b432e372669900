// The script mode's question; see script_question.h.
#include "script/script_question.h"

#include <unistd.h>

#include <cerrno>

#include "dblist/list_core.h"
#include "text/printable_text.h"

namespace dbdel {

bool AnsweredYes(const std::string& question) {
  (void)!::write(STDERR_FILENO, question.data(), question.size());
  std::string answer;
  char c = 0;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    answer.push_back(c);
  }
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  // ASCII case only: the answer reads the same in every locale.
  for (char& ch : answer) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
  return answer == "y" || answer == "yes";
}

std::string DirectoryText(const std::string& directory) {
  return directory.empty() ? std::string(".") : PrintableText(directory);
}

std::string ListFileText(const std::string& directory) {
  std::string text = DirectoryText(directory);
  if (text.back() != '/') text.push_back('/');
  return text.append(kListFileName);
}

std::string NamedRecord(const std::string& name, std::int32_t record) {
  return name + " (record " + std::to_string(record) + ")";
}

}  // namespace dbdel
