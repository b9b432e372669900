// The benchmarks' command lines: "--name value" pairs, then "--" and the
// program to run.
#pragma once

#include <functional>
#include <string>

namespace dbdel::bench {

// Hands each "--name value" pair before "--" to take, which returns false
// for a name it does not know; says so through usage (which does not
// return) for that, for a name without a value and for a line without
// "-- program". Returns the program, the one word after "--".
std::string ReadOptions(int argc, char** argv, const std::function<bool(const std::string&, const std::string&)>& take,
                        const std::function<void(const std::string&)>& usage);

}  // namespace dbdel::bench
