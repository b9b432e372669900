// DBList's records on the file seam (pc/file_system.h), by record number:
// for the runs that work on the open file beside the list core, which
// reads and writes through the record layer. Record N starts at byte
// N * kEntrySize; the header is record 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dblist/database_entry.h"
#include "pc/file_system.h"

namespace dbdel {

// The byte offset of record `record`.
constexpr std::int64_t RecordOffset(std::int64_t record) { return record * kEntrySize; }

// Reads record `record` of the open fd into bytes where the file holds all
// of its bytes, leaving bytes empty where it does not. 0, or the errno.
int ReadListRecord(FileSystem& files, int fd, std::int64_t record, std::optional<EntryBytes>& bytes);

// Writes all of bytes at byte offset of the open fd (a record or a part of
// one). 0, or the errno.
int WriteListBytes(FileSystem& files, int fd, std::int64_t offset, std::string_view bytes);

}  // namespace dbdel
