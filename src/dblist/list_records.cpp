// DBList's records on the file seam; see list_records.h.
#include "dblist/list_records.h"

#include "pc/file_helpers.h"

namespace dbdel {

int ReadListRecord(FileSystem& files, int fd, std::int64_t record, std::optional<EntryBytes>& bytes) {
  EntryBytes read{};
  std::size_t done = 0;
  if (const int error = ReadWhole(files, fd, read, static_cast<std::uint64_t>(RecordOffset(record)), done);
      error != 0) {
    return error;
  }
  if (done == read.size()) bytes = read;
  return 0;
}

int WriteListBytes(FileSystem& files, int fd, std::int64_t offset, std::string_view bytes) {
  return WriteWhole(files, fd, bytes, static_cast<std::uint64_t>(offset));
}

}  // namespace dbdel
