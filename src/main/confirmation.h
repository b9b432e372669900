// The question "Are you sure you want to?" and the removal of the chosen
// record.
#pragma once

#include <cstdint>

#include "records/record_file.h"

namespace dbdel {

// Asks for "Y" or "N"; on "Y" marks the record deleted and returns true. The
// list file's handle is not changed, so the header that the main flow writes
// back keeps the values the file had.
bool ConfirmAndRemove(const RecordFile& list_file, std::int32_t record);

}  // namespace dbdel
