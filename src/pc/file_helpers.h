// Whole transfers and an exact-mode create, built once on the file seam's
// calls (file_system.h) for every caller that needs them.
//
// A read or write may move fewer bytes than asked (a signal after some came,
// a network file, a full disk): these carry on from where it stopped. Each
// step is one call of the seam, so a test's double sees, fails and cuts
// every one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pc/file_system.h"

namespace dbdel {

// Reads buffer.size() bytes at offset, or as many as there are before the
// end of the file; done gets the bytes read, those before a failure too.
int ReadWhole(FileSystem& files, int fd, std::span<std::uint8_t> buffer, std::uint64_t offset, std::size_t& done);

// Writes all of data at offset. A write that moves nothing fails with EIO,
// as it would never end.
int WriteWhole(FileSystem& files, int fd, std::span<const std::uint8_t> data, std::uint64_t offset);
int WriteWhole(FileSystem& files, int fd, std::string_view data, std::uint64_t offset);

// Appends all of data at the end of a file opened with OpenMode::Append. A
// write that moves nothing fails with EIO.
int AppendWhole(FileSystem& files, int fd, std::span<const std::uint8_t> data);
int AppendWhole(FileSystem& files, int fd, std::string_view data);

// Creates path as OpenMode::Create does, then gives it exactly the
// permission bits asked for, whatever the umask: the umask is left alone
// (it belongs to the whole process). A failure of the second step closes
// the descriptor (fd is -1 again); the file stays made.
int CreateWithMode(FileSystem& files, const std::string& path, std::uint32_t permissions, int& fd);

}  // namespace dbdel
