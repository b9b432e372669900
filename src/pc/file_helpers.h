// Whole transfers and the create with an exact mode, built once on the
// file seam's calls (file_system.h) for every caller that needs them.
//
// A read or write may move fewer bytes than asked (a signal after some came,
// a network file, a full disk): these carry on from where it stopped. Each
// step is one call of the seam, so a test's double sees, fails and cuts
// every one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// What a file made with an exact mode is given.
struct ExactMode {
  std::uint32_t permissions = 0;       // exactly these bits, 0 to 07777
  std::optional<std::uint32_t> owner;  // with group: given where the process may
  std::optional<std::uint32_t> group;
};

// The step of CreateWithMode that failed.
enum class CreateStep { Open, Owner, Permissions };

// Makes path as a new file (OpenMode::CreateNew: EEXIST when the name is
// taken, never through a symbolic link), for reading and writing, and open
// to its owner alone until it has the rest: then the owner and group asked
// for (an owner the process may not give, EPERM or EINVAL, is left, and
// the group alone tried), and last exactly the permission bits, whatever
// the umask, which is left alone (it belongs to the whole process). The owner
// comes first because a change of owner may clear mode bits. A failure
// after the open closes the descriptor (fd is -1 again) and leaves the file
// made; failed gets the step.
int CreateWithMode(FileSystem& files, const std::string& path, const ExactMode& mode, int& fd, CreateStep& failed);

}  // namespace dbdel
