// A record-file failure in plain words, for a line of text: the script
// mode's messages, the full-screen run's line on stderr after its fatal
// report's box went with the alternate screen, and the journal's reason for
// a failed removal.
#pragma once

#include <string>

#include "records/record_file.h"

namespace dbdel {

// "DBList, record 3: cannot write: No space left on device (101)": the
// file and record, what failed, the system's reason where there was one,
// and the code.
std::string RecordFailureText(const RecordFileFailure& failure);

}  // namespace dbdel
