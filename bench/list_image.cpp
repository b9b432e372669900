// DBList and CONTROL for the benchmarks, through file_images.
#include "list_image.h"

#include <cstdio>

#include "file_images/file_images.h"

namespace dbdel::bench {

bool WriteListFile(const std::string& path, std::int32_t records) {
  using namespace file_images;
  RecordFileWriter writer(path, RecordFileHeader{}, kEntrySize);
  // For 20 or fewer this is 0 and the names alone are written, so a smaller request still gives 20
  // records.
  const std::int32_t deleted = records > 20 ? records - 20 : 0;
  // With 23 records, deleted is 3: record 3 links to 2, 2 to 1, and 1 holds kEndOfChain.
  for (std::int32_t r = 1; r <= deleted; ++r) writer.Add(DbEntry("", r == 1 ? kEndOfChain : r - 1));
  for (std::string_view name : kMenuNames) writer.Add(DbEntry(name));
  return writer.Finish();
}

bool WriteAllInUseListFile(const std::string& path, std::int32_t records) {
  using namespace file_images;
  RecordFileWriter writer(path, RecordFileHeader{}, kEntrySize);
  char name[16];
  for (std::int32_t r = 1; r <= records; ++r) {
    std::snprintf(name, sizeof name, "DB%07d", static_cast<int>(r));
    writer.Add(DbEntry(name));
  }
  return writer.Finish();
}

bool WriteControlFile(const std::string& path) {
  return file_images::WriteBytes(
      path, file_images::ControlRecord({.foreground = 15, .background = 1, .normal_attr = 0x1F, .entry_attr = 0x4E}));
}

}  // namespace dbdel::bench
