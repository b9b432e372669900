// The safe text of a database name: how a name of code page 437 bytes is
// written for people and programs, so that it can never put a control
// character, a line break or an escape sequence into the output. In a UTF-8
// locale each byte is its glyph (01h-1Fh and 7Fh as the PC's pictures, 00h
// as a blank); elsewhere bytes 20h-7Eh stand for themselves and every other
// byte is '?'.
#pragma once

#include <string>
#include <string_view>

namespace dbdel {

// The name as text: glyphs in UTF-8, or ASCII with '?'.
std::string NameText(std::string_view name_bytes, bool utf8);
// Appends NameText(name_bytes, utf8) to out.
void AppendNameText(std::string& out, std::string_view name_bytes, bool utf8);
// Writes NameText(name_bytes, utf8) at `at`, which has room for three bytes
// a name byte and one more, and returns where it ends.
char* WriteNameText(char* at, std::string_view name_bytes, bool utf8);

}  // namespace dbdel
