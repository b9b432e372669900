// The question "Are you sure you want to?" and the removal of the chosen
// record through a copy of the list file's handle.
#pragma once

#include <cstdint>

#include "records/record_file.h"

namespace dbdel {

// Asks for "Y" or "N" (left in Answer); on "Y" marks the record deleted. The
// free chain's head and count change only in the copy, so the header that
// the main flow writes back keeps the values the file had.
void ConfirmAndRemove(RecordFile file, std::int32_t record);

}  // namespace dbdel
