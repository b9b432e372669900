// The script mode's question before it writes: asked on standard error,
// answered by a line read from standard input (a terminal: the caller has
// made sure of it). "y" or "yes", in any letter case, is yes; anything else,
// an empty line and the end of input among them, is no.
#pragma once

#include <cstdint>
#include <string>

namespace dbdel {

// Asks the question and reads the answer; true for yes.
bool AnsweredYes(const std::string& question);

// DIR as the messages name it: its printable form, "." when no DIR was
// given.
std::string DirectoryText(const std::string& directory);

// The list file as the questions name it: DIR/DBList, "./DBList" when no
// DIR was given, DIR in its printable form.
std::string ListFileText(const std::string& directory);

// An entry as the messages name it: "ALPHA (record 2)", the name already
// in its safe text.
std::string NamedRecord(const std::string& name, std::int32_t record);

}  // namespace dbdel
