/* The floor under the door's figures: the least a program can do on the
   pseudo-terminal a BBS gives it. It sets the terminal raw, writes the
   screen held in the file argv[1] in one write, then answers every byte it
   reads with that byte, until the terminal goes. With "--drain" as argv[1]
   it reads the terminal in blocks and keeps nothing, as the least a program
   can do with a flood of bytes it does not answer. */
#include <fcntl.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
  struct termios raw;
  if (tcgetattr(0, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
  }
  static char screen[65536];
  if (argc > 1 && strcmp(argv[1], "--drain") == 0) {
    while (read(0, screen, 4096) > 0) {
    }
    return 0;
  }
  int fd = argc > 1 ? open(argv[1], O_RDONLY) : -1;
  ssize_t n = fd >= 0 ? read(fd, screen, sizeof screen) : 0;
  if (n > 0 && write(1, screen, (size_t)n) != n)
    return 1;
  char c;
  while (read(0, &c, 1) == 1 && write(1, &c, 1) == 1) {
  }
  return 0;
}
