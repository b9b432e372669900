// The removal state's storage.
#include "main/removal_state.h"

namespace dbdel {

// Keeps the state of a run in namespace-scope objects. InitRemovalState puts each of them back to
// its starting value, zero or default-made except for Answer, which gets kNoAnswer.
RecordFile ListFile;
std::string Answer;
std::array<DatabaseEntry, kMaxEntries> ListEntries;
std::array<std::int32_t, kMaxEntries> RecordNumbers;
std::int16_t EntryCount = 0;
std::int16_t LastField = 0;
std::array<ScreenField, kMaxEntries> GridFields;
KeyCode SelectionKey = 0;
std::int32_t ChosenRecord = 0;
std::int32_t EntriesInUse = 0;

void InitRemovalState() {
  ListFile = RecordFile{};
  Answer = kNoAnswer;
  ListEntries = {};
  RecordNumbers = {};
  EntryCount = 0;
  LastField = 0;
  GridFields = {};
  SelectionKey = 0;
  ChosenRecord = 0;
  EntriesInUse = 0;
}

}  // namespace dbdel
