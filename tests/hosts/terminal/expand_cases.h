// Parameterised strings that the installed descriptions do not exercise, with
// their expansions: checked against the expander (terminfo_test.cpp) and,
// where the terminfo library is installed, against it too
// (terminfo_compare.cpp). Rows run in order: %PA in one row is read by %gA in
// a later one.
#pragma once

#include <string_view>

namespace dbdel::testing {

struct ExpandCase {
  std::string_view cap;
  int a;
  int b;
  std::string_view want;
  bool library_too = true;  // false where the library cannot be asked (see the row)
};

constexpr std::string_view kElseIf = "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%e%p1%{3}%=%tthree%eother%;";
constexpr std::string_view kNested = "%?%p1%t[%?%p2%tB%eb%;]%e-%;";

inline constexpr ExpandCase kExpandCases[] = {
    // Conditionals: an else-if chain, and one inside another.
    {kElseIf, 1, 0, "one"},
    {kElseIf, 2, 0, "two"},
    {kElseIf, 3, 0, "three"},
    {kElseIf, 7, 0, "other"},
    {kNested, 1, 1, "[B]"},
    {kNested, 1, 0, "[b]"},
    {kNested, 0, 1, "-"},
    // Static variables last for the process, dynamic ones for one expansion.
    {"%p1%PA%p2%Pa", 42, 9, ""},
    {"%gA%d,%ga%d", 0, 0, "42,0"},
    // Characters: 0 is sent as 0x80, never as a NUL; a quoted constant.
    {"%p1%c", 0, 0, "\x80"},
    {"%p1%c", 65, 0, "A"},
    {"%'A'%p1%+%c", 1, 0, "B"},
    // printf's flags, widths and precisions; ':' lets '-' be a flag, and
    // '+' is always the operator. A field wider than 10000 is printed plain.
    {"%p1%5d|", 42, 0, "   42|"},
    {"%p1%:-5d|", 42, 0, "42   |"},
    {"%p1%05d", 42, 0, "00042"},
    {"%p1%#x", 255, 0, "0xff"},
    {"%p1%#o", 8, 0, "010"},
    {"%p1% d", 7, 0, " 7"},
    {"%p1%.3d", 7, 0, "007"},
    {"%p1%8.3X|", 255, 0, "     0FF|"},
    {"%p1%:+d", 5, 0, "d"},
    {"%p1%10001d|", 7, 0, "7|"},
    {"%p1%5.3.2d|", 7, 0, "7|"},
    // The stack: an empty one pops 0, a full one (20) drops what comes.
    {"%p1%d%d", 3, 0, "30"},
    {"%{1}%{2}%{3}%{4}%{5}%{6}%{7}%{8}%{9}%{10}%{11}%{12}%{13}%{14}%{15}%{16}%{17}%{18}%{19}%{20}%{21}%d", 0, 0, "20"},
    // Arithmetic; division and remainder by 0 give 0.
    {"%p1%p2%-%d", 3, 10, "-7"},
    {"%p1%p2%*%d", 6, 7, "42"},
    {"%p1%p2%/%d", 17, 5, "3"},
    {"%p1%p2%m%d", 17, 5, "2"},
    {"%p1%{0}%/%d", 17, 0, "0"},
    {"%p1%{0}%m%d", 17, 0, "0"},
    {"%{123}%d", 0, 0, "123"},
    // The library traps on this division; here it wraps.
    {"%p1%{0}%{1}%-%/%d", -2147483647 - 1, 0, "-2147483648", false},
    // Bits and logic.
    {"%p1%p2%&%d%p1%p2%|%d%p1%p2%^%d", 12, 10, "8146"},
    {"%p1%p2%<%d%p1%p2%>%d%p1%p2%=%d", 3, 4, "100"},
    {"%p1%p2%A%d%p1%p2%O%d", 1, 0, "01"},
    {"%p1%!%d%p1%~%d", 0, 0, "1-1"},
    // %i adds 1 to the first two parameters, once.
    {"%i%i%p1%d;%p2%d", 5, 7, "6;8"},
    // Strings naming no parameter pop them in order; after %i they come as
    // the library gives them, the second first.
    {"%d;%d", 5, 7, "5;7"},
    {"%+%d", 5, 7, "12"},
    {"%i%d;%d", 5, 7, "8;6"},
    // Unknown letters do nothing.
    {"%p1%z%Q%d", 4, 0, "4"},
    // Only numbers are on the stack: %s prints "" and %l pushes 0 (the
    // library would read a number as a string's address).
    {"%p1%3s|", 9, 0, "   |", false},
    {"%p1%l%d", 9, 0, "0", false},
};

}  // namespace dbdel::testing
