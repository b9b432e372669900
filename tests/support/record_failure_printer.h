// How a test's failure message shows a record-file failure: by its fields,
// not as the bytes of its object.
#pragma once

#include <cstring>
#include <ostream>

#include "records/record_file.h"

namespace dbdel {

inline void PrintTo(const RecordFileFailure& failure, std::ostream* out) {
  *out << "{code " << failure.code << ", record " << failure.record << ", \"" << failure.name << "\", step "
       << static_cast<int>(failure.step) << ", errno " << failure.system_error << " ("
       << std::strerror(failure.system_error) << ")}";
}

}  // namespace dbdel
