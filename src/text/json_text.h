// Text for JSON: a string's RFC 8259 form, and bytes as lower-case hex
// digits or base64 (RFC 4648, with padding), both ways.
//
// A JSON string holds Unicode, but the texts written here are bytes from
// outside (a path, a user name) that need not be UTF-8. Well-formed UTF-8 is
// written as it is; each byte that is not part of a well-formed UTF-8
// character is written as the escape of a lone low surrogate, \udc80 to
// \udcff (DC00h plus the byte), which no Unicode text holds, so that the
// reader (json_reader.h) gives back exactly the bytes written. Control
// characters (C0, DEL and C1) are escaped as \u00XX, so the output holds
// none; '"' and '\' as \" and \\.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// A JSON member holds bytes as lower-case hex or base64: the hex writers
// and reader come with this header.
#include "text/hex_text.h"

namespace dbdel {

// The first code of the byte escapes: byte b is written as kByteEscapeBase + b.
inline constexpr char32_t kByteEscapeBase = 0xDC00;

// The length of the well-formed UTF-8 character at text[at] (1 to 4), or 0
// when none starts there (overlong forms, surrogates and values above
// 10FFFFh are not well formed).
std::size_t Utf8CharLength(std::string_view text, std::size_t at);
// The character of the well-formed UTF-8 sequence of length bytes at text[at].
char32_t Utf8CharAt(std::string_view text, std::size_t at, std::size_t length);

// Whether DEL (7Fh) stands for itself in a JSON string: the reader takes it
// so, the writer escapes it.
enum class JsonDel { Plain, Escaped };
// Where the run of bytes from at that stand for themselves in a JSON string
// ends (printable ASCII but '"' and '\\', and DEL as del says): at the first
// other byte, or at the text's end.
std::size_t JsonPlainRunEnd(std::string_view text, std::size_t at, JsonDel del);

// Appends the bytes as a JSON string, quotes included.
void AppendJsonString(std::string& out, std::string_view bytes);
// The bytes as a JSON string, quotes included.
std::string JsonString(std::string_view bytes);

// Appends the bytes in base64, padded with '=' to a multiple of four.
void AppendBase64(std::string& out, std::string_view bytes);
// The bytes of a base64 text in the form AppendBase64 writes; nothing when it
// is not that form (a length that is not a multiple of four, a character
// outside the alphabet, padding other than at the end, or unused bits not 0).
std::optional<std::string> ReadBase64(std::string_view text);
// How many bytes ReadBase64 gives for the text, checked as it checks it but
// without making them (a kept list is up to 1.4 MB of base64).
std::optional<std::size_t> Base64DecodedSize(std::string_view text);

}  // namespace dbdel
