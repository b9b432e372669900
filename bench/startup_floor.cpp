// The floor of a start-up: the least a full-screen terminal program does.
// It takes the terminal raw, writes 400 bytes (about what a first screen of
// names costs on a fast path), reads one key, puts the terminal back and
// exits. Linked statically, so that no dynamic loading counts against it.
#include <termios.h>
#include <unistd.h>

#include <cstring>

int main() {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
  termios raw = saved;
  cfmakeraw(&raw);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return 1;
  char screen[400];
  std::memset(screen, 'x', sizeof screen);
  const bool written = write(STDOUT_FILENO, screen, sizeof screen) == static_cast<ssize_t>(sizeof screen);
  char key = 0;
  const bool read_key = read(STDIN_FILENO, &key, 1) == 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return written && read_key ? 0 : 1;
}
