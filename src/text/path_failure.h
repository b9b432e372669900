// The one line that tells a failed file call: "WHAT PATH: REASON", the path
// in its printable form (printable_text.h) and the reason in the system's
// words ("cannot open the journal /home/a/j: Permission denied").
#pragma once

#include <string>
#include <string_view>

namespace dbdel {

// "WHAT PATH: REASON" for the call that failed with errno value error.
std::string PathFailure(std::string_view what, std::string_view path, int error);

}  // namespace dbdel
