// The script mode's listing on any DBList: whatever the file holds, every
// form of --list is valid UTF-8 without a control character but the line
// ends (and the tabs of --records), has one line per entry in use, and
// --json is one valid JSON array (RFC 8259) of one object per entry in use.
// The input is the file's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dblist/list_core.h"
#include "fuzz/json_check.h"
#include "fuzz/scratch_dir.h"
#include "hosts/screenless/script_host.h"
#include "pc/machine.h"
#include "records/record_file.h"
#include "script/list_text.h"
#include "script/script_mode.h"
#include "support/file_double.h"

namespace dbdel::fuzzing {
namespace {

constexpr std::size_t kMaxListBytes = 1 << 16;
constexpr std::size_t kRecordSize = 15;

[[noreturn]] void Fail(const char* what, const std::string& output) {
  std::fprintf(stderr, "list output check failed: %s\n--- output:\n%s\n", what, output.c_str());
  std::abort();
}

// The entries in use as the file's bytes say: records 1 to the last whole
// one whose status bytes are all zero.
std::size_t EntriesInUse(const Bytes& file) {
  std::size_t count = 0;
  for (std::size_t at = kRecordSize; at + kRecordSize <= file.size(); at += kRecordSize) {
    if (file[at] == 0 && file[at + 1] == 0 && file[at + 2] == 0 && file[at + 3] == 0) ++count;
  }
  return count;
}

// The text's lines, after checking that it is UTF-8 with no control
// character but the line ends and, when allowed, tabs.
std::size_t CheckedLines(const std::string& text, bool tabs) {
  std::size_t lines = 0;
  const char* fault = "";
  if (!CheckUtf8Lines(text, tabs, lines, fault)) Fail(fault, text);
  return lines;
}

}  // namespace
}  // namespace dbdel::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dbdel;
  using namespace dbdel::fuzzing;
  if (size > kMaxListBytes) return 0;
  const Bytes file(data, data + size);
  ScratchDir dir;
  WriteFile("DBList", file);
  ScriptHost host;
  testing::FileDouble files;
  MachineSession pc(host, files);
  if (InitRecordFiles()) std::abort();
  DbList list;
  if (OpenDbList(list, kListFileName, DbListAccess::ReadOnly).outcome != ListOutcome::Succeeded) return 0;
  const std::size_t in_use = EntriesInUse(file);

  const struct {
    ListFormat format;
    NameEncoding encoding;
  } forms[] = {{ListFormat::Names, NameEncoding::Utf8Glyphs},
               {ListFormat::Names, NameEncoding::AsciiOnly},
               {ListFormat::Records, NameEncoding::Utf8Glyphs},
               {ListFormat::Json, NameEncoding::AsciiOnly}};
  for (const auto& form : forms) {
    ScriptOutput out(-1);
    if (WriteListing(list, form.format, NameCharset(form.encoding), out).outcome != ListOutcome::Succeeded) return 0;
    const std::string text(out.Text());
    if (form.format == ListFormat::Json) {
      std::size_t objects = 0;
      if (!ValidJsonArray(text, objects)) Fail("not one JSON array", text);
      if (objects != in_use) Fail("not one JSON object per entry in use", text);
      CheckedLines(text, false);
      continue;
    }
    if (CheckedLines(text, form.format == ListFormat::Records) != in_use) Fail("not one line per entry in use", text);
    if (form.encoding == NameEncoding::AsciiOnly) {
      for (const char c : text) {
        if (c != '\n' && (c < 0x20 || c > 0x7E)) Fail("not printable ASCII", text);
      }
    }
  }
  return 0;
}
