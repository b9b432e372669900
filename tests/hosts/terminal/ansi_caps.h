// A terminal for the tests of the screen's output: the ANSI forms of an
// xterm-like terminal with the given colours, erase behaviour and character
// set, made as a description and read as every description is.
#pragma once

#include <vector>

#include "hosts/terminal/built_in_descriptions.h"
#include "hosts/terminal/terminal_caps.h"

namespace dbdel::testing {

inline TerminalCaps AnsiCaps(int colours, bool back_colour_erase, bool utf8) {
  using cap_settings::Has;
  using cap_settings::Text;
  std::vector<CapSetting> settings = {
      Has("am"),
      Has("xenl"),
      Text("cr", "\r"),
      Text("home", "\x1b[H"),
      Text("clear", "\x1b[H\x1b[J"),
      Text("el", "\x1b[K"),
      Text("sgr0", "\x1b[m"),
      Text("bold", "\x1b[1m"),
      Text("blink", "\x1b[5m"),
      Text("rev", "\x1b[7m"),
      Text("civis", "\x1b[?25l"),
      Text("cnorm", "\x1b[?25h"),
      Text("cuu1", "\x1b[A"),
      Text("cud1", "\n"),
      Text("cuf1", "\x1b[C"),
      Text("cub1", "\b"),
      Text("smacs", "\x1b(0"),
      Text("rmacs", "\x1b(B"),
      Text("bel", "\a"),
      Text("smcup", "\x1b[?1049h"),
      Text("rmcup", "\x1b[?1049l"),
      Text("cup", "\x1b[%i%p1%d;%p2%dH"),
      Text("cuu", "\x1b[%p1%dA"),
      Text("cud", "\x1b[%p1%dB"),
      Text("cuf", "\x1b[%p1%dC"),
      Text("cub", "\x1b[%p1%dD"),
      Text("hpa", "\x1b[%i%p1%dG"),
      Text("vpa", "\x1b[%i%p1%dd"),
      Text("ech", "\x1b[%p1%dX"),
      Text("acsc", "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~00"),
  };
  if (back_colour_erase) settings.push_back(Has("bce"));
  if (colours > 0) settings.push_back({CapOf("colors"), colours, {}});
  if (colours >= 16) {
    settings.push_back(Text("setaf", "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m"));
    settings.push_back(Text("setab", "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m"));
  } else if (colours >= 8) {
    settings.push_back(Text("setaf", "\x1b[3%p1%dm"));
    settings.push_back(Text("setab", "\x1b[4%p1%dm"));
  }
  return ReadCaps(BuiltInDescription({"ansi-test", settings}), "ansi-test", utf8);
}

}  // namespace dbdel::testing
