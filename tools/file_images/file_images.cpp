// The two formats encoded field by field; nothing is copied from a struct.
#include "file_images/file_images.h"

#include <algorithm>

namespace dbdel::file_images {

// Low byte first: 0xBEEF becomes EF BE.
void AppendLe16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The cast keeps the low eight bits of each shift, so 0xA1B2C3D4 becomes D4 C3 B2 A1.
void AppendLe32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Signed fields go through unsigned, so a first_free of -1 is written as FF FF FF FF.
Bytes HeaderRecord(const RecordFileHeader& header, std::size_t size) {
  Bytes out;
  AppendLe32(out, static_cast<std::uint32_t>(header.first_free));
  AppendLe32(out, static_cast<std::uint32_t>(header.free_count));
  AppendLe32(out, header.reserved);
  AppendLe16(out, header.record_size);
  // The larger of the two sizes, so a size below 14 never cuts the fields; size 15 adds one zero.
  out.resize(std::max(out.size(), size), 0);
  return out;
}

Bytes RecordFileImage::Build() const {
  Bytes out = HeaderRecord(*this, record_size);
  for (const Bytes& record : records) {
    // An offset, not an iterator, because the resize may move the buffer.
    const std::size_t at = out.size();
    out.resize(at + record_size, 0);
    std::copy_n(record.begin(), std::min(record.size(), std::size_t{record_size}), out.begin() + static_cast<long>(at));
  }
  return out;
}

// 4 status bytes, 1 length byte and 10 name bytes make the 15 of kEntrySize. ELEVENCHARS gets
// length 10 and loses its S.
Bytes DbEntry(std::string_view name, std::int32_t status) {
  Bytes out;
  AppendLe32(out, static_cast<std::uint32_t>(status));
  out.push_back(static_cast<std::uint8_t>(std::min(name.size(), kNameBytes)));
  for (std::size_t i = 0; i < kNameBytes; ++i) out.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
  return out;
}

// The default header states 15, so two names give 45 bytes, header included.
Bytes DbListOf(std::initializer_list<std::string_view> names) {
  RecordFileImage image;
  for (std::string_view name : names) image.records.push_back(DbEntry(name));
  return image.Build();
}

// 2 colour bytes, three 16-bit attributes, a zero and the drive: 10 bytes.
Bytes ControlRecord(const ControlFields& fields) {
  Bytes out{fields.foreground, fields.background};
  AppendLe16(out, static_cast<std::uint16_t>(fields.normal_attr));
  AppendLe16(out, static_cast<std::uint16_t>(fields.entry_attr));
  AppendLe16(out, static_cast<std::uint16_t>(fields.alt_attr));
  out.push_back(0);  // not interpreted
  out.push_back(fields.drive);
  return out;
}

bool WriteBytes(const std::string& path, const Bytes& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first so that the file is closed even after a short write; it can also fail
  // itself, when buffered bytes are flushed.
  return std::fclose(file) == 0 && written;
}

// ok_ reads file_, which is declared, and so initialised, before it. A failed open is reported
// only by Finish.
RecordFileWriter::RecordFileWriter(const std::string& path, const RecordFileHeader& header, std::size_t layout_size)
    : file_(std::fopen(path.c_str(), "wb")), size_(layout_size), ok_(file_ != nullptr) {
  const Bytes first = HeaderRecord(header, layout_size);
  if (ok_) ok_ = std::fwrite(first.data(), 1, first.size(), file_) == first.size();
}

// Closes the file if Finish was not called; a failure here goes unreported.
RecordFileWriter::~RecordFileWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

// After the first failure nothing more is written, and ok_ stays false for Finish to return.
void RecordFileWriter::Add(const Bytes& record) {
  if (!ok_) return;
  const std::size_t kept = std::min(record.size(), size_);
  ok_ = std::fwrite(record.data(), 1, kept, file_) == kept;
  for (std::size_t i = kept; i < size_ && ok_; ++i) ok_ = std::fputc(0, file_) != EOF;
}

bool RecordFileWriter::Finish() {
  if (file_ == nullptr) return false;
  const bool closed = std::fclose(file_) == 0;
  // Keeps the destructor from closing the file again, and makes a second Finish return false.
  file_ = nullptr;
  return closed && ok_;
}

}  // namespace dbdel::file_images
