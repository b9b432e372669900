// A record-file failure as one line of a message, in plain words: the file
// and the record, what failed, the system's reason where there was one, and
// the code ("DBList, record 3: cannot write: No space left on device (101)").
// The script mode says it on stderr, and so does the full-screen run after
// its fatal report's box went with the alternate screen; the journal gives
// it as the reason a removal failed. Beside the failure it describes, so
// that the list core can give it too.
#pragma once

#include <string>

#include "records/record_file.h"

namespace dbdel {

// The failure's line, without the program's name.
std::string FailureText(const RecordFileFailure& failure);

}  // namespace dbdel
