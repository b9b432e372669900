// The scratch directory of a list and its journal.
#include "support/list_and_journal.h"

#include <utility>

namespace dbdel::testing {

ListAndJournal::ListAndJournal(const Bytes& list, std::string journal) : journal_(std::move(journal)) { List(list); }

ListAndJournal& ListAndJournal::List(const Bytes& bytes) {
  WriteFileBytes("DBList", bytes);
  return *this;
}

ListAndJournal& ListAndJournal::Append(std::string_view text) {
  WriteFileText(journal_, (FileThere(journal_) ? Journal() : std::string()) + std::string(text));
  return *this;
}

}  // namespace dbdel::testing
