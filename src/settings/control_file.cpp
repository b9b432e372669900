// Reading CONTROL and applying its colours.
//
// The open, read and close of CONTROL leave a failure's code pending in the
// runtime's I/O result; ReadControlFile collects every such code itself, so
// that the next caller's query (the test for the list file) sees only its own.
#include "settings/control_file.h"

#include <array>
#include <cstdint>
#include <span>

#include "pc/console.h"
#include "pc/dos_files.h"
#include "pc/file_exists.h"
#include "pc/little_endian.h"
#include "pc/memory.h"
#include "screen/message_window.h"

namespace dbdel {
namespace {

constexpr std::string_view kControlName = "CONTROL";
constexpr std::string_view kControlOpenName = "control";  // DOS names are not case-sensitive
constexpr std::int16_t kDefaultNormalAttr = 0x07;         // light grey on black
constexpr std::int16_t kMissingMessageRow = 10;
constexpr std::string_view kMissingMessage =
    "The Control File is not on the disk  "
    "Please run the Tintwork program  "
    "from the DOS Command line";

using ControlBytes = std::array<std::uint8_t, kControlRecordSize>;

// A signed 16-bit attribute word of the record.
std::int16_t AttrWord(const ControlBytes& bytes, std::size_t at) { return static_cast<std::int16_t>(Le16(bytes, at)); }

ControlRecord DecodeControlRecord(const ControlBytes& bytes) {
  ControlRecord record;
  record.Foreground = bytes[0];
  record.Background = bytes[1];
  record.NormalAttr = AttrWord(bytes, 2);
  record.EntryAttr = AttrWord(bytes, 4);
  record.AltAttr = AttrWord(bytes, 6);
  record.Unused = bytes[8];
  record.DriveLetter = bytes[9];
  return record;
}

// Tells the user that CONTROL is missing and goes on in light grey on black;
// the record's other fields keep what they held.
void ReportMissingControlFile(ControlRecord& record) {
  ConsoleClearScreen();
  record.NormalAttr = kDefaultNormalAttr;
  ShowMessage(kMissingMessageRow, kMissingMessage);
}

// Reads the first record of CONTROL; false when it could not be read whole.
bool ReadFirstRecord(ControlBytes& bytes) {
  FileObject file;
  AssignFile(file, kControlOpenName);
  ResetFile(file, kControlRecordSize);
  if (IoResult() != 0) return false;
  std::uint16_t done = 0;
  BlockRead(file, bytes, 1, done);
  const bool whole = IoResult() == 0 && done == 1;
  CloseFile(file);
  // A failed close after a whole read leaves the record good; its code must
  // not be left for the next caller.
  IoResult();
  return whole;
}

}  // namespace

void ReadControlFile(ControlRecord& record) {
  if (!FileExists(kControlName)) {
    ReportMissingControlFile(record);
    return;
  }
  // A CONTROL that opened once but cannot now be read whole (too short, or
  // gone or locked since) is as good as missing: say so, rather than keep
  // part of a record and leave the failure for the next query to trip over.
  ControlBytes bytes{};
  if (!ReadFirstRecord(bytes)) {
    ReportMissingControlFile(record);
    return;
  }
  record = DecodeControlRecord(bytes);
}

std::uint16_t ApplyScreenSettings(ControlRecord record) {
  const std::uint16_t video_segment = EquipmentSegment();
  ConsoleTextColor(record.Foreground);  // 16 and above: the low four bits plus blink
  ConsoleTextBackground(record.Background);
  ConsoleClearScreen();
  return video_segment;
}

}  // namespace dbdel
