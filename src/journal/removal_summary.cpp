// A removal's members for the history, from its line; see removal_summary.h.
#include "journal/removal_summary.h"

#include "journal/writer_form.h"
#include "text/hex_text.h"
#include "text/json_text.h"

namespace dbdel {

namespace {

bool ModeText(std::string_view text) {
  if (text.size() != 4) return false;
  for (const char c : text) {
    if (c < '0' || c > '7') return false;
  }
  return true;
}

// Hex of a record's bytes as ReadHex takes it, for the members not shown.
bool IsRecordHex(std::string_view text) { return text.size() == std::size_t{kEntrySize} * 2 && IsLowerHex(text); }

}  // namespace

std::optional<RemovalSummary> SummarizeRemoval(std::string_view line) {
  const std::optional<JournalLineReader::Glance> glance = JournalLineReader::GlanceAtRemoval(line);
  return glance ? SummarizeRemoval(line, *glance) : std::nullopt;
}

std::optional<RemovalSummary> SummarizeRemoval(std::string_view line, const JournalLineReader::Glance& glance) {
  // The glance has found the id, the time's place, the user and the dir
  // plain; the time is the 20 bytes after the id.
  RemovalSummary summary;
  summary.id = glance.id;
  summary.dir = glance.dir;
  const auto offset = [&line](std::string_view part) { return static_cast<std::size_t>(part.data() - line.data()); };

  WriterForm form(line, offset(glance.id) + glance.id.size());
  std::string_view time;
  if (!form.Expect("\", \"time\": \"") || !form.Text(20, time)) return std::nullopt;
  const std::optional<std::int64_t> seconds = ReadUtcTime(time);
  if (!seconds) return std::nullopt;
  summary.time = *seconds;
  if (!form.Expect(", \"user\": \"") || !form.Rest(summary.user)) return std::nullopt;

  form = WriterForm(line, offset(glance.dir) + glance.dir.size());
  std::uint64_t number = 0;
  std::string_view text;
  if (!form.Expect("\", \"dev\": ") || !form.Number(UINT64_MAX, number)) return std::nullopt;
  if (!form.Expect(", \"ino\": ") || !form.Number(UINT64_MAX, number)) return std::nullopt;
  if (!form.Expect(", \"mode\": \"") || !form.Text(4, text) || !ModeText(text)) return std::nullopt;
  if (!form.Expect(", ")) return std::nullopt;
  // uid and gid, each where the line has it.
  if (form.Expect("\"uid\": ") && (!form.Number(UINT32_MAX, number) || !form.Expect(", "))) return std::nullopt;
  if (form.Expect("\"gid\": ") && (!form.Number(UINT32_MAX, number) || !form.Expect(", "))) return std::nullopt;
  if (!form.Expect("\"record\": ") || !form.Number(kMaxJournalRecord, number) || number < 1) return std::nullopt;
  summary.record = static_cast<std::int32_t>(number);
  if (!form.Expect(", \"before\": \"") || !form.Text(30, text) || !ReadHex(text, summary.before)) return std::nullopt;
  if (!form.Expect(", \"after\": \"") || !form.Text(30, text) || !IsRecordHex(text)) return std::nullopt;
  if (!form.Expect(", \"header\": \"") || !form.Text(30, text) || !IsRecordHex(text)) return std::nullopt;
  if (!form.Expect(", \"only_entry\": ")) return std::nullopt;
  const bool only_entry = form.Expect("true");
  if (!only_entry && !form.Expect("false")) return std::nullopt;
  if (!form.Expect(", \"list\": ")) return std::nullopt;
  if (form.Expect("null}")) return form.AtEnd() ? std::optional(summary) : std::nullopt;
  // A kept list, only where the entry was the only one: base64 of the sizes allowed.
  if (!only_entry || !form.Expect("\"") || !form.Rest(text) || !form.Expect("}") || !form.AtEnd()) return std::nullopt;
  if (text.size() > (kMaxKeptListBytes + 2) / 3 * 4) return std::nullopt;
  const std::optional<std::size_t> list = Base64DecodedSize(text);
  if (!list || *list < kEntrySize || *list > kMaxKeptListBytes) return std::nullopt;
  summary.list_kept = true;
  return summary;
}

RemovalSummary SummaryOf(const RemovalEvent& removal) {
  return {
      removal.id, removal.time, removal.user, removal.dir, removal.record, removal.before, removal.list.has_value()};
}

}  // namespace dbdel
