/* The floor under the door's figures: the least a program can do on the
   pseudo-terminal a BBS gives it. It sets the terminal raw, writes the
   screen held in the file argv[1] in one write, then answers every byte it
   reads with that byte, until the terminal goes. With "--drain" as argv[1]
   it reads the terminal in blocks and keeps nothing, as the least a program
   can do with a flood of bytes it does not answer. With "--cat FILE" it
   reads FILE through once in 128 KiB blocks, as cat does, keeps nothing,
   and writes one "." when it is done: the least a program can do with a
   file it must read. With "--line" its caller is on the device that
   PELKORN_COM1 names, as the door's is on a device line with a console: it
   sets that device raw as well and answers every byte read there with that
   byte, written to the device and then to its terminal, the console. */
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static void makeRaw(int fd) {
  struct termios raw;
  if (tcgetattr(fd, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
  }
}

int main(int argc, char** argv) {
  makeRaw(0);
  static char screen[131072];
  if (argc > 1 && strcmp(argv[1], "--drain") == 0) {
    while (read(0, screen, 4096) > 0) {
    }
    return 0;
  }
  if (argc > 2 && strcmp(argv[1], "--cat") == 0) {
    int fd = open(argv[2], O_RDONLY);
    if (fd < 0)
      return 1;
    while (read(fd, screen, sizeof screen) > 0) {
    }
    close(fd);
    return write(1, ".", 1) == 1 ? 0 : 1;
  }
  if (argc > 1 && strcmp(argv[1], "--line") == 0) {
    const char* device = getenv("PELKORN_COM1");
    int line = device != NULL ? open(device, O_RDWR | O_NOCTTY) : -1;
    if (line < 0)
      return 1;
    makeRaw(line);
    char c;
    while (read(line, &c, 1) == 1 && write(line, &c, 1) == 1 &&
           write(1, &c, 1) == 1) {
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
