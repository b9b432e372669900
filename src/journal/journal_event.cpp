// The journal's events and lines; see journal_event.h.
#include "journal/journal_event.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "clock/system_clock.h"
#include "journal/writer_form.h"
#include "text/json_reader.h"
#include "text/json_text.h"
#include "text/json_writer.h"

namespace dbdel {

namespace {

constexpr std::string_view kRemoval = "removal";
constexpr std::string_view kDone = "done";
constexpr std::string_view kFailed = "failed";
constexpr std::string_view kUndo = "undo";
constexpr std::string_view kUndone = "undone";
constexpr std::string_view kUndoFailed = "undo_failed";

// Four octal digits, zero-padded, because Fields::Mode accepts no other length. The mask drops the
// file type bits: 0100644 becomes "0644".
std::string ModeText(std::uint32_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// The line's start: its event and id.
JsonObjectWriter Start(std::string& out, std::string_view event, std::string_view id) {
  JsonObjectWriter line(out);
  line.String<"event">(event);
  line.String<"id">(id);
  return line;
}

void Write(std::string& out, const RemovalEvent& e) {
  JsonObjectWriter line = Start(out, kRemoval, e.id);
  line.String<"time">(UtcTimeText(e.time));
  line.String<"user">(e.user);
  line.String<"dir">(e.dir);
  line.Number<"dev">(e.dev);
  line.Number<"ino">(e.ino);
  line.String<"mode">(ModeText(e.mode));
  if (e.uid) line.Number<"uid">(*e.uid);
  if (e.gid) line.Number<"gid">(*e.gid);
  line.Number<"record">(static_cast<std::uint64_t>(std::max<std::int32_t>(e.record, 0)));
  line.Hex<"before">(e.before);
  line.Hex<"after">(e.after);
  line.Hex<"header">(e.header);
  line.Bool<"only_entry">(e.only_entry);
  if (e.list) {
    std::string& list = line.Key<"list">();
    list.push_back('"');
    AppendBase64(list, *e.list);
    list.push_back('"');
  } else {
    line.Null<"list">();
  }
  line.Close();
}

void Write(std::string& out, const DoneEvent& e) {
  JsonObjectWriter line = Start(out, kDone, e.id);
  line.Bool<"erased">(e.erased);
  line.Close();
}

void Write(std::string& out, const FailedEvent& e) {
  JsonObjectWriter line = Start(out, kFailed, e.id);
  line.String<"reason">(e.reason);
  line.Close();
}

void Write(std::string& out, const UndoEvent& e) {
  JsonObjectWriter line = Start(out, kUndo, e.id);
  line.String<"time">(UtcTimeText(e.time));
  line.String<"user">(e.user);
  line.Close();
}

void Write(std::string& out, const UndoBegunEvent& e) {
  JsonObjectWriter line = Start(out, kUndo, e.id);
  line.String<"time">(UtcTimeText(e.time));
  line.String<"user">(e.user);
  if (e.temporary.empty()) {
    line.Null<"temporary">();
  } else {
    line.String<"temporary">(e.temporary);
  }
  line.Close();
}

void Write(std::string& out, const UndoneEvent& e) {
  JsonObjectWriter line = Start(out, kUndone, e.id);
  line.Number<"dev">(e.dev);
  line.Number<"ino">(e.ino);
  line.Close();
}

void Write(std::string& out, const UndoFailedEvent& e) {
  JsonObjectWriter line = Start(out, kUndoFailed, e.id);
  line.String<"reason">(e.reason);
  line.String<"outcome">(e.outcome);
  line.Close();
}

// The members of one line by name, each typed as the format wants it; any
// field that is missing or not so turns the line damaged.
class Fields {
 public:
  // Holds a reference, and Text hands out views into the members, so the members must outlive
  // both. Once ok_ is false it stays false, which lets Decode read a whole event and check once at
  // the end.
  explicit Fields(const std::vector<JsonMember>& members) : members_(members) {}
  bool ok() const { return ok_; }

  std::string_view Text(std::string_view key) {
    const JsonMember* m = Get(key, JsonKind::String);
    return m != nullptr ? m->text : std::string_view();
  }
  std::uint64_t Number(std::string_view key, std::uint64_t least, std::uint64_t most) {
    const JsonMember* m = Get(key, JsonKind::Integer);
    if (m == nullptr) return 0;
    if ((m->negative && m->magnitude != 0) || m->magnitude < least || m->magnitude > most) ok_ = false;
    return m->magnitude;
  }
  // A number that lines of older versions lack: none when it is missing.
  std::optional<std::uint32_t> OptionalNumber(std::string_view key) {
    if (Find(key) == nullptr) return std::nullopt;
    return static_cast<std::uint32_t>(Number(key, 0, UINT32_MAX));
  }
  bool Bool(std::string_view key) {
    const JsonMember* m = Get(key, JsonKind::Boolean);
    return m != nullptr && m->boolean;
  }
  std::int64_t Time(std::string_view key) {
    const std::optional<std::int64_t> seconds = ReadUtcTime(Text(key));
    if (!seconds) ok_ = false;
    return seconds.value_or(0);
  }
  void Hex(std::string_view key, EntryBytes& bytes) {
    if (!ReadHex(Text(key), bytes)) ok_ = false;
  }
  std::uint32_t Mode(std::string_view key) {
    const std::string_view text = Text(key);
    std::uint32_t mode = 0;
    if (text.size() != 4) ok_ = false;
    for (const char c : text) {
      if (c < '0' || c > '7') ok_ = false;
      mode = mode << 3 | static_cast<std::uint32_t>(c - '0');
    }
    return mode & 07777;
  }
  // A base64 string or null.
  std::optional<std::string> List(std::string_view key) {
    const JsonMember* m = Find(key);
    if (m == nullptr) {
      ok_ = false;
      return std::nullopt;
    }
    if (m->kind == JsonKind::Null) return std::nullopt;
    if (m->kind != JsonKind::String || m->text.size() > (kMaxKeptListBytes + 2) / 3 * 4) {
      ok_ = false;
      return std::nullopt;
    }
    std::optional<std::string> bytes = ReadBase64(m->text);
    if (!bytes || bytes->size() < kEntrySize || bytes->size() > kMaxKeptListBytes) ok_ = false;
    return bytes;
  }

  // The fields are asked for in the order the writer writes them, so the
  // search starts after the member found last.
  const JsonMember* Find(std::string_view key) {
    const std::size_t count = members_.size();
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = (next_ + i) % count;
      if (members_[at].key == key) {
        next_ = at + 1;
        return &members_[at];
      }
    }
    return nullptr;
  }

 private:
  const JsonMember* Get(std::string_view key, JsonKind kind) {
    const JsonMember* m = Find(key);
    if (m == nullptr || m->kind != kind) {
      ok_ = false;
      return nullptr;
    }
    return m;
  }

  const std::vector<JsonMember>& members_;
  std::size_t next_ = 0;
  bool ok_ = true;
};

std::optional<JournalEvent> Decode(const std::vector<JsonMember>& members) {
  Fields f(members);
  const std::string_view event = f.Text("event");
  if (!f.ok()) return std::nullopt;
  if (event == kRemoval) {
    RemovalEvent e;
    e.id = f.Text("id");
    e.time = f.Time("time");
    e.user = f.Text("user");
    e.dir = f.Text("dir");
    e.dev = f.Number("dev", 0, UINT64_MAX);
    e.ino = f.Number("ino", 0, UINT64_MAX);
    e.mode = f.Mode("mode");
    e.uid = f.OptionalNumber("uid");
    e.gid = f.OptionalNumber("gid");
    e.record = static_cast<std::int32_t>(f.Number("record", 1, kMaxJournalRecord));
    f.Hex("before", e.before);
    f.Hex("after", e.after);
    f.Hex("header", e.header);
    e.only_entry = f.Bool("only_entry");
    e.list = f.List("list");
    if (!f.ok() || (e.list && !e.only_entry)) return std::nullopt;
    return e;
  }
  if (event == kDone) {
    DoneEvent e{std::string(f.Text("id")), f.Bool("erased")};
    if (!f.ok()) return std::nullopt;
    return e;
  }
  if (event == kFailed) {
    FailedEvent e{std::string(f.Text("id")), std::string(f.Text("reason"))};
    if (!f.ok()) return std::nullopt;
    return e;
  }
  if (event == kUndo) {
    UndoEvent e{std::string(f.Text("id")), f.Time("time"), std::string(f.Text("user"))};
    const JsonMember* temporary = f.Find("temporary");
    if (!f.ok()) return std::nullopt;
    if (temporary == nullptr) return e;
    UndoBegunEvent begun{std::move(e.id), e.time, std::move(e.user), {}};
    if (temporary->kind == JsonKind::String && !temporary->text.empty()) {
      begun.temporary = temporary->text;
    } else if (temporary->kind != JsonKind::Null) {
      return std::nullopt;
    }
    return begun;
  }
  if (event == kUndone) {
    UndoneEvent e{std::string(f.Text("id")), f.Number("dev", 0, UINT64_MAX), f.Number("ino", 0, UINT64_MAX)};
    if (!f.ok()) return std::nullopt;
    return e;
  }
  if (event == kUndoFailed) {
    UndoFailedEvent e{std::string(f.Text("id")), std::string(f.Text("reason")), std::string(f.Text("outcome"))};
    if (!f.ok() || (e.outcome != "done" && e.outcome != "erased" && e.outcome != "cut off")) return std::nullopt;
    return e;
  }
  return std::nullopt;
}

// The value of `digits` decimal digits at text[at], or -1.
}  // namespace

std::string JournalLine(const JournalEvent& event) {
  std::string line;
  std::visit([&line](const auto& e) { Write(line, e); }, event);
  line.push_back('\n');
  return line;
}

const std::string& EventId(const JournalEvent& event) {
  // The spelled-out return type keeps this a reference into the event instead of a copy, so it is
  // valid only as long as the event is.
  return std::visit([](const auto& e) -> const std::string& { return e.id; }, event);
}

std::optional<JournalEvent> JournalLineReader::Read(std::string_view line) {
  line_ = line;
  json_read_ = json_.Read(line);
  if (!json_read_) return std::nullopt;
  return Decode(json_.members());
}

std::optional<JournalLineReader::Glance> JournalLineReader::GlanceAtRemoval(std::string_view line) {
  // The writer's start: event, id, time (of its one length), user, dir.
  WriterForm form(line, 0);
  std::string_view id, time, user, dir;
  if (!form.Expect("{\"event\": \"removal\", \"id\": \"") || !form.PlainText(id) || !form.Expect("\", \"time\": \"") ||
      !form.PlainText(time) || time.size() != std::string_view("2026-12-25T05:12:00Z").size() ||
      !form.Expect("\", \"user\": \"") || !form.PlainText(user) || !form.Expect("\", \"dir\": \"") ||
      !form.PlainText(dir)) {
    return std::nullopt;
  }
  return Glance{id, dir};
}

std::optional<JournalLineReader::DoneGlance> JournalLineReader::GlanceAtDone(std::string_view line) {
  WriterForm form(line, 0);
  std::string_view id;
  if (!form.Expect("{\"event\": \"done\", \"id\": \"") || !form.PlainText(id) || !form.Expect("\", \"erased\": ")) {
    return std::nullopt;
  }
  const bool erased = form.EndsWith("true}");
  if (!erased && !form.EndsWith("false}")) return std::nullopt;
  return DoneGlance{id, erased};
}

std::string JournalLineReader::DirText(std::string_view dir) {
  std::string text;
  AppendJsonString(text, dir);
  return text.substr(1, text.size() - 2);
}

DamagedLineClue JournalLineReader::Clue() const {
  DamagedLineClue clue;
  clue.blank = line_.find_first_not_of(" \t\r") == std::string_view::npos;
  clue.cut_off = !clue.blank && !json_read_ && json_.cut_off();
  for (const JsonMember& m : json_.members()) {
    if (m.key == "event" && m.kind == JsonKind::String) clue.event = m.text;
    if (m.key == "dir" && m.kind == JsonKind::String) clue.dir = m.text;
    if (m.key == "record" && m.kind == JsonKind::Integer && m.magnitude <= INT64_MAX) {
      clue.record = m.negative ? -static_cast<std::int64_t>(m.magnitude) : static_cast<std::int64_t>(m.magnitude);
    }
  }
  return clue;
}

CivilTime UtcCivilTime(std::int64_t unix_seconds) {
  const LocalTime utc = UtcCalendarTime(unix_seconds);
  return {utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second};
}

void AppendCivilTime(std::string& out, const CivilTime& time, char separator) {
  const auto in = [](int value, int most) { return value >= 0 && value <= most; };
  if (in(time.year, 9999) && in(time.month, 99) && in(time.day, 99) && in(time.hour, 99) && in(time.minute, 99) &&
      in(time.second, 99)) {
    // The usual case in one piece, two digits at a time: a history writes one a line.
    char text[19];
    const auto pair = [&text](std::size_t at, int value) {
      std::memcpy(text + at, kDecimalPairs[static_cast<std::size_t>(value)].data(), 2);
    };
    pair(0, time.year / 100);
    pair(2, time.year % 100);
    text[4] = '-';
    pair(5, time.month);
    text[7] = '-';
    pair(8, time.day);
    text[10] = separator;
    pair(11, time.hour);
    text[13] = ':';
    pair(14, time.minute);
    text[16] = ':';
    pair(17, time.second);
    out.append(text, sizeof text);
    return;
  }
  // Each part in its width; one outside it in as many digits as it takes.
  const auto put = [&out](int value, int width) {
    if (value < 0 || value >= (width == 4 ? 10000 : 100)) {
      AppendDecimal(out, value);
      return;
    }
    char digits[4];
    for (char* at = digits + width; at != digits; value /= 10) *--at = static_cast<char>('0' + value % 10);
    out.append(digits, static_cast<std::size_t>(width));
  };
  put(time.year, 4);
  out.push_back('-');
  put(time.month, 2);
  out.push_back('-');
  put(time.day, 2);
  out.push_back(separator);
  put(time.hour, 2);
  out.push_back(':');
  put(time.minute, 2);
  out.push_back(':');
  put(time.second, 2);
}

void AppendUtcTime(std::string& out, std::int64_t unix_seconds) {
  AppendCivilTime(out, UtcCivilTime(unix_seconds), 'T');
  out.push_back('Z');
}

std::string UtcTimeText(std::int64_t unix_seconds) {
  std::string text;
  AppendUtcTime(text, unix_seconds);
  return text;
}

std::optional<std::int64_t> ReadUtcTime(std::string_view text) {
  using namespace std::chrono;
  // YYYY-MM-DDTHH:MM:SSZ, its separators and its 14 digits tested with no
  // branch a character: a history reads one a line.
  if (text.size() != 20) return std::nullopt;
  const auto digit = [&text](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(text[at]) - '0');
  };
  const auto two = [&digit](std::size_t at) { return digit(at) * 10 + digit(at + 1); };
  unsigned outside = 0;
  constexpr std::array<std::size_t, 14> kDigitPlaces = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
  for (const std::size_t at : kDigitPlaces) outside |= digit(at) > 9 ? 1u : 0u;
  const bool separators =
      text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':' && text[16] == ':' && text[19] == 'Z';
  if (outside != 0 || !separators) return std::nullopt;
  const unsigned y = two(0) * 100 + two(2), mo = two(5), d = two(8), h = two(11), mi = two(14), s = two(17);
  if (h > 23 || mi > 59 || s > 59) return std::nullopt;
  const year_month_day date{year(static_cast<int>(y)), month(mo), day(d)};
  if (!date.ok()) return std::nullopt;
  const sys_seconds moment = sys_days(date) + hours(h) + minutes(mi) + seconds(s);
  return moment.time_since_epoch().count();
}

std::string MakeEventId(std::int64_t unix_seconds, std::uint32_t nanoseconds, std::int64_t process_id,
                        std::uint64_t counter) {
  // The longest id takes 73 characters and the terminator, so it is never cut short.
  char text[80];
  // The nanoseconds are padded to nine digits so that they read as a decimal fraction: 5 s, 42 ns,
  // process 7 and counter 1 give "5.000000042-7-1".
  std::snprintf(text, sizeof text, "%lld.%09u-%lld-%llu", static_cast<long long>(unix_seconds), nanoseconds,
                static_cast<long long>(process_id), static_cast<unsigned long long>(counter));
  return text;
}

}  // namespace dbdel
