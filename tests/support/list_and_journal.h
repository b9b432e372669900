// A scratch directory for the tests of the journal and the undo: DBList
// written, then the journal beside it built a line at a time, in the order
// a test needs them.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "support/files.h"

namespace dbdel::testing {

// The journal's name in the tests that keep it beside DBList.
inline constexpr const char* kTestJournal = "journal.jsonl";

// A fresh directory, the current one while it lives (a TempDir), with the
// journal at `journal` (a path from it).
class ListAndJournal : public TempDir {
 public:
  // No DBList yet.
  explicit ListAndJournal(std::string journal = kTestJournal) : journal_(std::move(journal)) {}
  // DBList written with these bytes.
  explicit ListAndJournal(const Bytes& list, std::string journal = kTestJournal);

  // Writes DBList's bytes.
  ListAndJournal& List(const Bytes& bytes);
  // Puts text at the journal's end as it is: whole lines, or a line cut
  // short, as a killed append leaves it.
  ListAndJournal& Append(std::string_view text);

  const std::string& journal() const { return journal_; }
  // The journal's text now.
  std::string Journal() const { return ReadFileText(journal_); }

 private:
  std::string journal_;
};

}  // namespace dbdel::testing
