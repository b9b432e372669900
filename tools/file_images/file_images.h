// The program's two file formats written byte by byte, little-endian, for
// the tests, the benchmarks and the tools (dbdel-files, make_demo_data): one
// writer of each, sound or deliberately damaged. It knows nothing of the
// program and reads nothing back.
//
// The layouts are described where the program reads them: the record data
// file (the header and the free chain) in src/records/record_file.h, DBList's
// entries in src/dblist/database_entry.h, and CONTROL's record in
// src/settings/screen_settings.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dbdel::file_images {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint16_t kEntrySize = 15;  // a DBList record
inline constexpr std::size_t kNameBytes = 10;
inline constexpr std::int32_t kEndOfChain = -1;
inline constexpr std::int32_t kInUse = 0;

void AppendLe16(Bytes& out, std::uint16_t value);
void AppendLe32(Bytes& out, std::uint32_t value);

// The header record's fields.
struct RecordFileHeader {
  std::int32_t first_free = kEndOfChain;
  std::int32_t free_count = 0;
  std::uint32_t reserved = 0;
  std::uint16_t record_size = kEntrySize;
};

// The header record: its 14 bytes, then zeros to size bytes (the record size
// the file is laid out in, which a damaged header may not state).
Bytes HeaderRecord(const RecordFileHeader& header, std::size_t size);

// A whole record data file, laid out in the record size its header states.
struct RecordFileImage : RecordFileHeader {
  std::vector<Bytes> records;  // each padded with zeros or cut to record_size
  Bytes Build() const;
};

// One DBList entry: the status, the name's length and its bytes (the first
// 10 of a longer name).
Bytes DbEntry(std::string_view name, std::int32_t status = kInUse);
// A DBList whose entries are the given names, all in use.
Bytes DbListOf(std::initializer_list<std::string_view> names);

// The fields of a CONTROL record.
struct ControlFields {
  std::uint8_t foreground = 0;
  std::uint8_t background = 0;
  std::int16_t normal_attr = 0;
  std::int16_t entry_attr = 0;
  std::int16_t alt_attr = 0x70;  // black on light grey; the program does not use it
  std::uint8_t drive = 'C';
};

// The 10-byte CONTROL record.
Bytes ControlRecord(const ControlFields& fields);

// Writes bytes to path, replacing it; false on failure.
bool WriteBytes(const std::string& path, const Bytes& bytes);

// Writes a record data file one record at a time, so that a file of any size
// is written in flat memory: the header at the start, each record padded
// with zeros or cut to the layout size.
class RecordFileWriter {
 public:
  // Opens path for writing, replacing it, and writes the header record.
  RecordFileWriter(const std::string& path, const RecordFileHeader& header, std::size_t layout_size);
  ~RecordFileWriter();
  RecordFileWriter(const RecordFileWriter&) = delete;
  RecordFileWriter& operator=(const RecordFileWriter&) = delete;

  void Add(const Bytes& record);
  // Closes the file; true when every byte was written.
  bool Finish();

 private:
  std::FILE* file_;
  std::size_t size_;
  bool ok_;
};

}  // namespace dbdel::file_images
