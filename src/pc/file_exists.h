// Whether a file can be had: the test that start-up makes for CONTROL and
// DBList before it uses them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dbdel {

// The most characters of a file name that FileExists looks at.
inline constexpr std::size_t kFileNameCapacity = 18;

// True when a file of that name (its first 18 characters) opens for reading
// and writing; a read-only or locked file counts as absent. Leaves no I/O
// error pending.
bool FileExists(std::string_view name);
// The same test's outcome: 0 when it opened, else the open's code (a DOS
// code, whose system error DosExtendedError tells), so that a caller can
// tell a file that is not there from one that could not be opened.
std::uint16_t FileOpenCode(std::string_view name);

}  // namespace dbdel
