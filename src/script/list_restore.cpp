// DBList's bytes for an undo; see list_restore.h.
#include "script/list_restore.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <span>

#include "dblist/database_entry.h"
#include "pc/dos_files.h"
#include "pc/file_helpers.h"
#include "text/hex_text.h"
#include "text/path_failure.h"
#include "text/printable_text.h"

namespace dbdel {
namespace {

// The random hex digits of a temporary name.
constexpr std::size_t kRandomBytes = 8;
constexpr std::string_view kTemporaryMark = ".undo-";

// Why the create's step failed, in plain words.
std::string CreateFailure(CreateStep step, const std::string& path, int error) {
  switch (step) {
    case CreateStep::Open: return PathFailure("cannot create", path, error);
    case CreateStep::Owner: return PathFailure("cannot set the owner of", path, error);
    case CreateStep::Permissions: return PathFailure("cannot set the mode of", path, error);
  }
  return PathFailure("cannot create", path, error);
}

// The temporary file made with the list's bytes, its owner and its exact
// mode, and made durable; identity gets its device and inode. The bytes
// are the whole file kept, not records: a new file, written whole on the
// seam, where the record layer moves records of a file that is there.
int WriteTemporary(FileSystem& files, const ListToMake& list, FileIdentity& identity, std::string& failure) {
  int fd = -1;
  CreateStep step = CreateStep::Open;
  if (const int error = CreateWithMode(files, list.temporary, list.mode, fd, step); error != 0) {
    failure = CreateFailure(step, list.temporary, error);
    return error;
  }
  int error = 0;
  FileStatus status;
  if ((error = WriteWhole(files, fd, list.bytes, 0)) != 0) {
    failure = PathFailure("cannot write", list.temporary, error);
  } else if ((error = files.Sync(fd)) != 0) {
    failure = PathFailure("cannot sync", list.temporary, error);
  } else if ((error = files.Status(fd, status)) != 0) {
    failure = PathFailure("cannot read", list.temporary, error);
  }
  identity = status.identity;
  const int close_error = files.Close(fd);
  if (error == 0 && close_error != 0) {
    failure = PathFailure("cannot close", list.temporary, close_error);
    error = close_error;
  }
  return error;
}

// Why a read or write of the list's records failed, in plain words; a
// write that moved fewer bytes than asked without a reason counts as an
// I/O error, as a whole write that moves nothing does.
std::string ListFailure(const RecordFileFailure& failure) {
  const int error = failure.system_error != 0 ? failure.system_error : EIO;
  const char* what = failure.step == RecordStep::Sync   ? "cannot sync"
                     : failure.step == RecordStep::Read ? "cannot read"
                                                        : "cannot write";
  return PathFailure(what, "DBList", error);
}

// Record n of the list into bytes where the file holds all of it, leaving
// bytes empty where it does not. Empty, or the failure.
std::string ReadListRecord(RecordFile& list, std::int32_t n, std::optional<EntryBytes>& bytes) {
  EntryBytes read{};
  if (const RecordFileResult failure = GetRecord(list, n, read)) {
    // A record cut by the end of the file is no error: it is not there.
    return failure->system_error == 0 ? std::string() : ListFailure(*failure);
  }
  bytes = read;
  return {};
}

// Whether the error of a link says the file system has no hard links
// (ENOTSUP is EOPNOTSUPP on Linux).
bool NoHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP; }

}  // namespace

std::string ReadListOnDisk(RecordFile& list, std::int32_t record, bool whole, ListOnDisk& disk) {
  disk.exists = true;
  FileStatus status;
  if (FileObjectStatus(list.File, status) != kDosOk) return PathFailure("cannot read", "DBList", DosExtendedError());
  disk.dev = status.identity.device;
  disk.ino = status.identity.inode;
  if (std::string failure = ReadListRecord(list, 0, disk.header); !failure.empty()) return failure;
  if (std::string failure = ReadListRecord(list, record, disk.record); !failure.empty()) return failure;
  if (whole && status.size <= kMaxKeptListBytes) {
    std::string bytes;
    if (const RecordFileResult failure = ReadRecordFileBytes(list, status.size, bytes)) return ListFailure(*failure);
    disk.bytes = std::move(bytes);
  }
  return {};
}

std::string WriteInPlace(RecordFile& list, const std::vector<ListWrite>& writes, std::size_t& written,
                         const std::function<void()>& between) {
  written = 0;
  for (const ListWrite& write : writes) {
    if (written > 0 && between) between();
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(write.bytes.data()), write.bytes.size());
    if (const RecordFileResult failure =
            PutRecordBytes(list, write.record, write.offset, bytes, RecordWrite::Durable)) {
      return ListFailure(*failure);
    }
    ++written;
  }
  return {};
}

std::string TemporaryListName(const std::string& name) {
  std::uint8_t random[kRandomBytes];
  for (std::size_t got = 0; got < sizeof random;) {
    const ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    got += static_cast<std::size_t>(n);
  }
  return name + std::string(kTemporaryMark) + HexBytes(std::string(std::begin(random), std::end(random)));
}

bool IsTemporaryListName(std::string_view text, const std::string& name) {
  const std::string start = name + std::string(kTemporaryMark);
  if (text.size() != start.size() + 2 * kRandomBytes || text.substr(0, start.size()) != start) return false;
  return text.substr(start.size()).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

MakeAgainResult MakeListAgain(FileSystem& files, const ListToMake& list) {
  if (list.temporary.empty()) return {MadeAgain::Failed, "cannot find a temporary name: no random bytes", {}};
  std::string failure;
  FileIdentity made;
  if (WriteTemporary(files, list, made, failure) != 0) {
    files.Delete(list.temporary);
    return {MadeAgain::Failed, failure, {}};
  }
  bool linked = true;
  int error = files.Link(list.temporary, list.name);
  if (NoHardLinks(error)) {
    linked = false;
    error = files.RenameNoReplace(list.temporary, list.name);
  }
  if (error != 0) {
    files.Delete(list.temporary);
    if (error == EEXIST) return {MadeAgain::NameTaken, "", {}};
    const std::string how = linked ? "cannot link " : "cannot rename ";
    return {MadeAgain::Failed, PathFailure(how + PrintableText(list.temporary) + " to", list.name, error), {}};
  }
  std::string left_behind;
  if (linked) {
    if (const int delete_error = files.Delete(list.temporary); delete_error != 0) {
      left_behind = PathFailure("cannot delete", list.temporary, delete_error);
    }
  }
  if (const int sync_error = files.SyncDirectory("."); sync_error != 0) {
    return {MadeAgain::Failed, PathFailure("cannot sync the directory of", list.name, sync_error), {}};
  }
  // The name must still stand for the file made.
  FileStatus status;
  if (const int status_error = files.StatusByName(list.name, LinkRule::Describe, status); status_error != 0) {
    if (status_error != ENOENT) return {MadeAgain::Failed, PathFailure("cannot read", list.name, status_error), {}};
    return {MadeAgain::Replaced, "", {}};
  }
  if (status.identity != made) return {MadeAgain::Replaced, "", {}};
  return {MadeAgain::Made, left_behind, made};
}

}  // namespace dbdel
