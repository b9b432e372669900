// The script mode's question before it writes: asked on standard error,
// answered by a line read from standard input (a terminal: the caller has
// made sure of it). "y" or "yes", in any letter case, is yes; anything else,
// an empty line and the end of input among them, is no.
#pragma once

#include <string>

namespace dbdel {

// Asks the question and reads the answer; true for yes.
bool AnsweredYes(const std::string& question);

// The list file as the questions name it: DIR/DBList, "./DBList" when no
// DIR was given, DIR in its printable form.
std::string ListFileText(const std::string& directory);

}  // namespace dbdel
