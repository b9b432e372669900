// The whole program on arbitrary files and keys: a CONTROL of any bytes (or
// none), a DBList of any bytes (or none) and any key stream, followed by keys
// that end every wait, and optionally one file call failing. Whatever the
// input, the run must end with status 0, DBList must keep every entry in use
// except at most the one removed, no byte outside that record and the header
// may change, and the header must keep its values. The fatal report, when it
// shows, must tell truly whether REDAZAV.ERR was written, and it never writes
// through a symbolic link.
//
// Input layout: flags, heap byte, fault call, fault kind, CONTROL length (1
// byte), CONTROL bytes, DBList length (2 bytes, little-endian), DBList bytes,
// then keys as DecodeKeys reads them. Flags: 01h CONTROL present, 02h names
// in lower case, 04h monochrome machine, 08h DBList present, 10h small heap
// (65,000 + 16 x heap byte), 20h DBList read-only, 40h REDAZAV.ERR a symbolic
// link to another file, 80h CONTROL read-only. A fault call k above 0 makes
// the k-th call of the file seam fail (the file double) with the fault kind
// (modulo 5): EIO, ENOSPC, EACCES, a short transfer, EMFILE.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_host.h"
#include "fuzz/scratch_dir.h"
#include "main/run_dbdel.h"
#include "pc/dos_files.h"
#include "pc/machine.h"
#include "support/file_double.h"

namespace dbdel::fuzzing {
namespace {

constexpr std::size_t kRecordSize = 15;
constexpr std::size_t kHeaderFields = 14;  // FirstFree, FreeCount, Reserved, RecordSize
constexpr std::size_t kMaxListBytes = 4096;
constexpr const char* kReportName = "REDAZAV.ERR";
constexpr const char* kVictimName = "victim";
const Bytes kVictimBytes = {'k', 'e', 'e', 'p'};

struct Input {
  std::uint8_t flags = 0;
  std::uint8_t heap = 0;
  std::uint8_t fault_call = 0;
  std::uint8_t fault_kind = 0;
  Bytes control;
  Bytes list;
  std::vector<std::uint16_t> keys;
};

// Reads the layout above; a short input leaves the rest empty.
Input Parse(const std::uint8_t* data, std::size_t size) {
  Input in;
  std::size_t at = 0;
  auto take = [&](std::size_t n) {
    n = std::min(n, size - at);
    Bytes out(data + at, data + at + n);
    at += n;
    return out;
  };
  auto byte = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  in.flags = byte();
  in.heap = byte();
  in.fault_call = byte();
  in.fault_kind = byte();
  in.control = take(byte());
  const std::size_t list_size = byte() | static_cast<std::size_t>(byte()) << 8;
  in.list = take(std::min(list_size, kMaxListBytes));
  in.keys = DecodeKeys({data + at, size - at});
  return in;
}

std::int32_t Le32(const Bytes& bytes, std::size_t at) {
  return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                   static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// Data records (1 to the last whole one) whose status is 0.
int EntriesInUse(const Bytes& list) {
  int count = 0;
  for (std::size_t r = 1; (r + 1) * kRecordSize <= list.size(); ++r) count += Le32(list, r * kRecordSize) == 0;
  return count;
}

bool SameRange(const Bytes& a, const Bytes& b, std::size_t from, std::size_t to) {
  return std::equal(a.begin() + static_cast<std::ptrdiff_t>(from), a.begin() + static_cast<std::ptrdiff_t>(to),
                    b.begin() + static_cast<std::ptrdiff_t>(from));
}

void CheckList(const std::optional<Bytes>& before, const std::optional<Bytes>& after) {
  if (!before) {
    if (after) Fail("a DBList was made where there was none");
    return;
  }
  if (!after) {
    // Erased: only right when the one entry in use was the one removed.
    if (EntriesInUse(*before) > 1) Fail("DBList was erased while it held other entries in use");
    return;
  }
  if (after->size() != before->size()) Fail("DBList changed its size");
  if (before->size() < kRecordSize) {
    if (*after != *before) Fail("a DBList without a whole header record was written");
    return;
  }
  // The header: its values as read; the rest of the record as read or zero.
  if (!SameRange(*before, *after, 0, kHeaderFields)) Fail("the header's values changed");
  for (std::size_t i = kHeaderFields; i < kRecordSize; ++i) {
    if ((*after)[i] != (*before)[i] && (*after)[i] != 0) Fail("the header's tail changed to something but zeros");
  }
  const std::size_t records = before->size() / kRecordSize;
  int changed = 0;
  for (std::size_t r = 1; r < records; ++r) {
    const std::size_t at = r * kRecordSize;
    if (SameRange(*before, *after, at, at + kRecordSize)) continue;
    ++changed;
    if (Le32(*before, at) != 0) Fail("a record not in use was written");
    // The removal writes the header's FirstFree (-1 when that is 0, so the
    // record cannot read as in use), then the header's bytes 4 to 14 as read;
    // a short write leaves the rest as it was.
    const bool chain_empty = Le32(*before, 0) == 0;
    for (std::size_t i = 0; i < kRecordSize; ++i) {
      const std::uint8_t now = (*after)[at + i];
      const std::uint8_t written = chain_empty && i < 4 ? 0xFF : (*before)[i];
      if (now != (*before)[at + i] && now != written) Fail("the removed record holds bytes of neither kind");
    }
  }
  if (changed > 1) Fail("more than one record was written");
  if (!SameRange(*before, *after, records * kRecordSize, before->size()))
    Fail("the tail after the last record changed");
}

std::string RowText(const DisplayedPage& page, int row) {
  std::string text;
  if (page.cells.empty()) return text;
  for (int col = 0; col < page.cols; ++col) text += static_cast<char>(page.Char(row - 1, col));
  return text;
}

// When the report's box shows, its footer must say what became of the file.
void CheckReport(const FuzzHost& host, bool report_linked) {
  const bool file = ReadFile(kReportName).has_value();
  const bool box = RowText(host.last_page(), 18).find(" Zazer Eruzav Error ") != std::string::npos;
  if (file && !box) Fail("REDAZAV.ERR was written without the fatal report");
  if (!box) return;
  const std::string footer = RowText(host.last_page(), 22);
  const bool says_written = footer.find("See REDAZAV.ERR for more information") != std::string::npos;
  const bool says_not = footer.find("Could not create error file REDAZAV.ERR") != std::string::npos;
  if (says_written != file || says_not == file) Fail("the report's footer does not match REDAZAV.ERR on disk");
  if (report_linked && file) Fail("the report replaced the symbolic link");
}

void RunOne(const std::uint8_t* data, std::size_t size) {
  const Input in = Parse(data, size);
  const bool lower = in.flags & 0x02;
  const std::string control_name = lower ? "control" : "CONTROL";
  const std::string list_name = lower ? "dblist" : "DBList";

  ScratchDir dir;
  if (in.flags & 0x01) {
    WriteFile(control_name, in.control);
    if (in.flags & 0x80) ::chmod(control_name.c_str(), 0444);
  }
  if (in.flags & 0x08) {
    WriteFile(list_name, in.list);
    if (in.flags & 0x20) ::chmod(list_name.c_str(), 0444);
  }
  const bool report_linked = in.flags & 0x40;
  if (report_linked) {
    WriteFile(kVictimName, kVictimBytes);
    if (::symlink(kVictimName, kReportName) != 0) Fail("cannot make the symbolic link");
  }
  const std::optional<Bytes> control_before = ReadFile(control_name);
  const std::optional<Bytes> list_before = ReadFile(list_name);

  MachineProfile profile = (in.flags & 0x04) ? MonochromeProfile() : VgaColourProfile();
  if (in.flags & 0x10) profile.heap_bytes = 65'000 + 16u * in.heap;
  testing::FileDouble files;
  if (in.fault_call > 0) {
    static constexpr int kFaults[] = {EIO, ENOSPC, EACCES, testing::kShortTransfer, EMFILE};
    files.FailWhen([k = in.fault_call, fault = kFaults[in.fault_kind % 5],
                    seen = 0](const testing::FileCallRecord&) mutable { return ++seen == k ? fault : 0; });
  }
  FuzzHost host(in.keys, kEndingKeys);
  NoRemovalRecorder unrecorded;
  if (RunDbdel(host, files, unrecorded, profile) != 0) Fail("the exit status is not 0");

  for (const std::string& name : FilesHere()) {
    if (name != control_name && name != list_name && name != kReportName && name != kVictimName) {
      Fail("the run left a file of its own: " + name);
    }
  }
  if (ReadFile(control_name) != control_before) Fail("CONTROL changed");
  CheckList(list_before, ReadFile(list_name));
  if (report_linked && ReadFile(kVictimName) != kVictimBytes) Fail("the report wrote through a symbolic link");
  CheckReport(host, report_linked);
}

}  // namespace
}  // namespace dbdel::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dbdel::fuzzing::RunOne(data, size);
  return 0;
}
