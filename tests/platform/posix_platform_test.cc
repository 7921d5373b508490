// The POSIX platform against the real system: record files and their locks
// in a temporary folder, the serial line on a pseudo-terminal, the keyboard
// on a pipe or a pseudo-terminal, the console mode, signals and the clock.
#include "platform/posix_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/platform/posix_test_support.h"
#include "tests/support/status_testing.h"

namespace {

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the function returns. Binary mode keeps CR and LF as given.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, the same as an empty file, so callers
// compare with the bytes they expect.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether another process can take a write lock on the file right now.
bool lockedByUs(const std::string& path) {
  // The question has to be asked from a child process. Record locks belong to a process, so this
  // one would never conflict with its own lock, and closing a second descriptor here could drop
  // that lock. A child does not inherit record locks, so its attempt is a real test.
  pid_t child = fork();
  if (child == 0) {
    int fd = open(path.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_SETLK returns at once instead of waiting, and the zero start and length cover the whole
    // file. The child exits with 1 only if it opened the file and was refused the lock. A missing
    // file therefore counts as not locked. _exit leaves out the cleanup of the test program's
    // copied state.
    _exit(fd >= 0 && fcntl(fd, F_SETLK, &lock) != 0 ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// ---- Record files -------------------------------------------------------

TEST(PosixRecordFile, WritesReadsAndCountsWholeRecords) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  std::string path = folder.file("TODAY.DAT");
  {
    std::unique_ptr<RecordFile> file;
    ASSERT_TRUE(succeeded(platform->files().openRecordFile(path, 4, &file)));
    EXPECT_EQ(file->recordCount(), 0u);
    // Record numbers start at 1. The third write goes to record 1 again, which must replace it in
    // place: the count stays at 2 and the file ends as CCCCBBBB.
    ASSERT_TRUE(succeeded(file->writeRecord(1, "AAAA")));
    ASSERT_TRUE(succeeded(file->writeRecord(2, "BBBB")));
    ASSERT_TRUE(succeeded(file->writeRecord(1, "CCCC")));
    EXPECT_EQ(file->recordCount(), 2u);
    std::string record;
    ASSERT_TRUE(succeeded(file->readRecord(2, &record)));
    EXPECT_EQ(record, "BBBB");
    // Out of range, and records of the wrong length, fail with a message.
    for (const Status& failed :
         {file->readRecord(3, &record), file->readRecord(0, &record),
          file->writeRecord(4, "DDDD"), file->writeRecord(3, "DDD")}) {
      // With two records in the file, reading 3 is past the end and reading 0 is before the first.
      // Writing 4 would leave a gap where record 3 belongs. Writing 3 would be an append, but its
      // text has three bytes instead of four.
      EXPECT_FALSE(failed.ok());
      EXPECT_FALSE(failed.message().empty());
    }
  }
  // The inner block has closed the file by now, so this reads what was really left on disk, and
  // shows that the refused writes added nothing.
  EXPECT_EQ(fileBytes(path), "CCCCBBBB");
  EXPECT_EQ(std::filesystem::status(path).permissions() &
                std::filesystem::perms::owner_write,
            std::filesystem::perms::owner_write);
}

TEST(PosixRecordFile, PartialTailIsNotCountedAndIsOverwrittenAligned) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  std::string path = folder.file("PELKORN.DAT");
  // Six bytes at a record length of four make one whole record and a tail of two bytes.
  writeFile(path, "AAAABB");
  {
    std::unique_ptr<RecordFile> file;
    ASSERT_TRUE(succeeded(platform->files().openRecordFile(path, 4, &file)));
    EXPECT_EQ(file->recordCount(), 1u);
    // A run of records reaching into the partial tail is short: it fails.
    std::string bytes;
    // Records 1 and 2 together need eight bytes and the file has six, so the run must fail instead
    // of returning the part that exists.
    Status short_ = file->readRecords(1, 2, &bytes);
    EXPECT_FALSE(short_.ok());
    EXPECT_NE(short_.message().find("short"), std::string::npos)
        << short_.message();
    ASSERT_TRUE(succeeded(file->readRecords(1, 1, &bytes)));
    EXPECT_EQ(bytes, "AAAA");
    // Record 2 starts at byte (2 - 1) * 4 = 4, on top of the partial tail. Writing at the end of
    // the file instead would give AAAABBCCCC and put each later record out of step.
    ASSERT_TRUE(succeeded(file->writeRecord(2, "CCCC")));
    EXPECT_EQ(file->recordCount(), 2u);
  }
  EXPECT_EQ(fileBytes(path), "AAAACCCC");
}

TEST(PosixRecordFile, TruncateEmptiesTheFileUnderTheLock) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  std::string path = folder.file("TODAY.DAT");
  writeFile(path, "AAAABBBB");
  std::unique_ptr<RecordFile> file;
  ASSERT_TRUE(succeeded(platform->files().openRecordFile(path, 4, &file)));
  ASSERT_TRUE(succeeded(file->truncate()));
  EXPECT_EQ(file->recordCount(), 0u);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  // Emptying the file must not let go of the lock on the way, or another node could get in between
  // the truncation and the first new record.
  EXPECT_TRUE(lockedByUs(path));
}

TEST(PosixRecordFile, LockIsHeldWhileTheFileIsOpen) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  std::string path = folder.file("PELKORN.DAT");
  std::unique_ptr<RecordFile> file;
  ASSERT_TRUE(succeeded(platform->files().openRecordFile(path, 113, &file)));
  EXPECT_TRUE(lockedByUs(path));
  // Reading the same file through another descriptor leaves the lock be.
  std::string text;
  // Closing any descriptor of a file drops the classic record locks the process holds on it. A
  // plain open, read and close of the open record file could therefore lose the lock without an
  // error, which the next check would show.
  EXPECT_TRUE(succeeded(platform->files().readTextFile(path, 10, &text)));
  EXPECT_TRUE(lockedByUs(path));
  // Destroying the RecordFile is what closes the file and releases the lock; there is no separate
  // unlock call here.
  file.reset();
  EXPECT_FALSE(lockedByUs(path));
}

TEST(PosixRecordFile, FileDeletedWhileWaitingForTheLockIsOpenedAfresh) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  std::string path = folder.file("PELKORN.DAT");
  writeFile(path, "OLD!");
  // The child reports through this pipe that it has the lock. Without that the parent might open
  // the file first, and the wait this test is about would not happen.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    // Another node: holds the lock, then deletes the file and lets go.
    int fd = open(path.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    fcntl(fd, F_SETLKW, &lock);
    (void)!write(ready[1], "L", 1);
    // The order is what matters: the name is removed while the lock is still held, and the lock is
    // released only when the child exits. The waiting parent is then granted a lock on a file that
    // no longer has a name.
    usleep(300 * 1000);  // give the parent time to block on the lock
    unlink(path.c_str());
    _exit(0);
  }
  // With the parent's copy of the write end closed, a child that dies early makes the read return
  // 0, so the assertion fails instead of the test hanging.
  close(ready[1]);
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  std::unique_ptr<RecordFile> file;
  ASSERT_TRUE(succeeded(platform->files().openRecordFile(path, 4, &file)));
  int status = 0;
  waitpid(child, &status, 0);
  // The lock is on the file the path names now, which starts empty.
  EXPECT_EQ(file->recordCount(), 0u);
  // The old file held four bytes, which is one record, so the count of 0 already tells the two
  // files apart. A write to the deleted file would not show under this path at all.
  ASSERT_TRUE(succeeded(file->writeRecord(1, "NEW!")));
  EXPECT_EQ(fileBytes(path), "NEW!");
  EXPECT_TRUE(lockedByUs(path));
}

TEST(PosixFiles, DeleteFileRemovesAndIgnoresWhatIsMissing) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  std::string path = folder.file("PELKORN.DAT");
  writeFile(path, "scores");
  platform->files().deleteFile(path);
  EXPECT_FALSE(std::filesystem::exists(path));
  platform->files().deleteFile(path);                      // missing: silent
  platform->files().deleteFile(folder.file("nowhere/x"));  // no folder: silent
}

TEST(PosixFiles, ReadTextFileStopsAtTheLimit) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  std::string path = folder.file("DOOR.SYS");
  writeFile(path, "COM1:\r\n19200\r\n");
  std::string text;
  ASSERT_TRUE(succeeded(platform->files().readTextFile(path, 1000, &text)));
  EXPECT_EQ(text, "COM1:\r\n19200\r\n");
  // "COM1:" is exactly five bytes. Reaching the limit is a success with a shortened text, not an
  // error, and the longer text from the call before is replaced.
  ASSERT_TRUE(succeeded(platform->files().readTextFile(path, 5, &text)));
  EXPECT_EQ(text, "COM1:");
  Status missing =
      platform->files().readTextFile(folder.file("missing"), 10, &text);
  EXPECT_TRUE(missing.isNotFound());
  EXPECT_NE(missing.message().find("No such file"), std::string::npos)
      << missing.message();
  // A folder can be opened for reading, so a successful open does not prove that there is text to
  // read. The message has to name the real reason.
  Status folderRead = platform->files().readTextFile(folder.path, 10, &text);
  EXPECT_FALSE(folderRead.ok());
  EXPECT_NE(folderRead.message().find("is a folder, not a regular file"),
            std::string::npos)
      << folderRead.message();
}

// ---- Serial line on a pseudo-terminal -----------------------------------

TEST(PosixSerial, OpensRaw8N1WithModemControlAndPutsItBackOnClose) {
  struct Case {
    const char* speed;
    speed_t expected;  // B2400: the line's speed stays as it was
  };
  // Blanks around a number are ignored. Texts that are no number, zero, and 14400, which has no
  // termios speed constant, leave the line at the speed it had, and the open still succeeds.
  const Case cases[] = {
      {"19200", B19200},   {"38400", B38400}, {" 9600 ", B9600},
      {"115200", B115200}, {"0", B2400},      {"N", B2400},
      {"", B2400},         {"Local", B2400},  {"14400", B2400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    PtyLine line;
    termios before{};
    tcgetattr(line.slave, &before);
    // The starting state differs from what an open sets: no case asks for 2400, and CLOCAL is on.
    // An unchanged speed, a cleared CLOCAL and a full restore can then each be told apart.
    cfsetispeed(&before, B2400);
    cfsetospeed(&before, B2400);
    before.c_cflag |= CLOCAL;
    tcsetattr(line.slave, TCSANOW, &before);

    PosixOptions options = quietOptions();
    options.com1Device = line.device;
    auto platform = makePosixPlatform(options);
    std::string err;
    ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", c.speed)));
    termios t{};
    // Settings belong to the terminal, not to a descriptor, so the test's own slave descriptor
    // shows what the platform set through the device name.
    ASSERT_EQ(tcgetattr(line.slave, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), c.expected);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // No parity bit and no second stop bit complete 8N1. CLOCAL has to be off because with it the
    // system ignores the modem's carrier line.
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CLOCAL), 0u);
    EXPECT_EQ(t.c_cflag & (CREAD | HUPCL),
              static_cast<tcflag_t>(CREAD | HUPCL));
    // Any of these left on would change the caller's data: line buffering, echo, signals from
    // control keys, CR and LF translation, or XON/XOFF taken out of the stream.
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u);

    // Closing gives the BBS its line back as it was.
    platform->line().close();
    termios after{};
    ASSERT_EQ(tcgetattr(line.slave, &after), 0);
    EXPECT_EQ(cfgetospeed(&after), B2400);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
  }
}

TEST(PosixSerial, OpenFailuresNameTheDevice) {
  PosixOptions options = quietOptions();
  options.com2Device = "/nonexistent/ttyS9";
  // Unlike the other device, /dev/null can be opened, so this failure has to come from the step
  // that finds it is no terminal.
  options.com1Device = "/dev/null";  // not a terminal
  auto platform = makePosixPlatform(options);
  std::string err;
  err = platform->line().open("COM2:", "", "19200").message();
  EXPECT_FALSE(err.empty());
  EXPECT_NE(err.find("/nonexistent/ttyS9"), std::string::npos) << err;
  EXPECT_NE(err.find("No such file or directory"), std::string::npos) << err;
  err = platform->line().open("COM1:", "", "19200").message();
  EXPECT_FALSE(err.empty());
  EXPECT_NE(err.find("/dev/null"), std::string::npos) << err;
  err = platform->line().open("COM3:", "", "19200").message();
  EXPECT_FALSE(err.empty());
  // After failed opens the line acts as one that is not there: reading is an error and no modem
  // bit is set, not even clear to send.
  EXPECT_EQ(readLineKey(platform->line()), LineStatus::kIoError);
  EXPECT_EQ(platform->line().modemStatus(), 0);
}

TEST(PosixSerial, BytesBothWaysAndTheModemLines) {
  PtyLine line;
  PosixOptions options = quietOptions();
  options.com1Device = line.device;
  auto platform = makePosixPlatform(options);
  std::string err;
  ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "19200")));
  EXPECT_EQ(platform->line().modemStatus(), kCarrierDetect | kClearToSend);

  // The text mixes an escape sequence, bytes above 0x7F and a CR LF pair. Output processing left
  // on in the terminal could turn the LF into CR LF and lengthen the text.
  std::string text = "\x1b[2J\xdb\xb0 every byte\r\n";
  size_t written = 0;
  EXPECT_EQ(platform->line().write(text, &written), LineStatus::kOk);
  EXPECT_EQ(written, text.size());
  EXPECT_EQ(readAvailable(line.master), text);

  // The key is preset so that the empty result must come from the call. kOk with an empty key
  // means that nothing waits, while a lost line gives kIoError.
  std::string key = "?";
  EXPECT_EQ(readLineKey(platform->line(), &key), LineStatus::kOk);
  EXPECT_EQ(key, "");
  // A high byte that starts no UTF-8 character is a key at once.
  ASSERT_EQ(write(line.master, "2\xfe", 2), 2);
  WallClock::time_point start = WallClock::now();
  platform->clock().waitForInput(5.0);
  EXPECT_LT(secondsSince(start), 2.0);
  // Both bytes have arrived, but each call hands over one key, so two reads are needed before the
  // line is empty again.
  ASSERT_EQ(readLineKey(platform->line(), &key), LineStatus::kOk);
  EXPECT_EQ(key, "2");
  ASSERT_EQ(readLineKey(platform->line(), &key), LineStatus::kOk);
  EXPECT_EQ(key, "\xfe");
  EXPECT_EQ(readLineKey(platform->line(), &key), LineStatus::kOk);
  EXPECT_EQ(key, "");
}

TEST(PosixSerial, LongTextGoesOutWholeAsTheOtherSideReads) {
  PtyLine line;
  PosixOptions options = quietOptions();
  options.com1Device = line.device;
  auto platform = makePosixPlatform(options);
  std::string err;
  ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "19200")));
  // More than a pseudo-terminal buffers: the write waits for room.
  std::string text(200000, 'x');
  // The marks give the text a pattern, so the comparison can show pieces that arrive in the wrong
  // order and not only a wrong length.
  for (size_t i = 0; i < text.size(); i += 7)
    text[i] = '\xdb';
  // The reader has to run beside the writer: write() waits for room, and in a single process
  // nobody would be emptying the terminal meanwhile.
  pid_t reader = fork();
  if (reader == 0) {
    std::string got;
    pollfd p{line.master, POLLIN, 0};
    // Five seconds without a byte end the loop. Lost output then gives exit status 1 instead of a
    // reader that waits for ever.
    while (got.size() < text.size() && poll(&p, 1, 5000) > 0) {
      char buffer[4096];
      ssize_t n = read(line.master, buffer, sizeof buffer);
      if (n <= 0)
        break;
      got.append(buffer, static_cast<size_t>(n));
    }
    _exit(got == text ? 0 : 1);
  }
  size_t written = 0;
  EXPECT_EQ(platform->line().write(text, &written), LineStatus::kOk);
  EXPECT_EQ(written, text.size());
  int status = 0;
  waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(PosixSerial, HangUpIsSeenAndNoLongerWakesTheWait) {
  PtyLine line;
  PosixOptions options = quietOptions();
  options.com1Device = line.device;
  auto platform = makePosixPlatform(options);
  std::string err;
  ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "19200")));
  line.hangUp();

  // The first wait sees the hang-up at once ...
  WallClock::time_point start = WallClock::now();
  platform->clock().waitForInput(2.0);
  EXPECT_LT(secondsSince(start), 1.0);
  // ... and later waits last their whole time instead of spinning.
  start = WallClock::now();
  // A descriptor that has hung up reports ready at each poll. If it stayed in the wait, each call
  // would return at once and the door's loop would use the whole processor.
  platform->clock().waitForInput(0.3);
  EXPECT_GE(secondsSince(start), 0.25);

  EXPECT_EQ(readLineKey(platform->line()), LineStatus::kIoError);
  EXPECT_EQ(platform->line().modemStatus() & kCarrierDetect, 0);
  // The count is preset to 99, so the 0 expected below shows that a failed write sets it too.
  size_t written = 99;
  start = WallClock::now();
  EXPECT_EQ(platform->line().write("lost", &written), LineStatus::kIoError);
  EXPECT_EQ(written, 0u);
  EXPECT_LT(secondsSince(start), 1.0);
}

TEST(PosixSerial, HangUpIsFoundByBytesWaitingWithoutAWait) {
  PtyLine line;
  PosixOptions options = quietOptions();
  options.com1Device = line.device;
  auto platform = makePosixPlatform(options);
  std::string err;
  ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "19200")));
  line.hangUp();
  // Nothing has waited for input since the hang-up, so this read has to discover it on its own.
  EXPECT_EQ(readLineKey(platform->line()), LineStatus::kIoError);
  // Only the carrier bit goes. Clear to send stays, which tells a line that was lost from one that
  // was never opened, whose status is 0.
  EXPECT_EQ(platform->line().modemStatus(), kClearToSend);
}

// ---- Keyboard and console -----------------------------------------------

TEST(PosixConsole, KeyboardOnAPipeDecodesKeysThenCloses) {
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  PosixOptions options = quietOptions();
  options.keyboardFd = keys[0];
  auto platform = makePosixPlatform(options);
  std::string key;
  EXPECT_EQ(platform->console().readKeyboard(&key), ConsoleInput::kNone);
  // Four bytes make two keys: "q", then the sequence ESC [ A as one up arrow. The arrow is
  // expected as a zero byte and 0x48, so the string below needs its length spelled out.
  ASSERT_EQ(write(keys[1], "q\x1b[A", 4), 4);
  platform->clock().waitForInput(2.0);
  ASSERT_EQ(platform->console().readKeyboard(&key), ConsoleInput::kKey);
  EXPECT_EQ(key, "q");
  ASSERT_EQ(platform->console().readKeyboard(&key), ConsoleInput::kKey);
  EXPECT_EQ(key, std::string("\0\x48", 2));
  EXPECT_EQ(platform->console().readKeyboard(&key), ConsoleInput::kNone);

  // A lone Esc: the wait ends when its time is up, and it is the key.
  ASSERT_EQ(write(keys[1], "\x1b", 1), 1);
  WallClock::time_point start = WallClock::now();
  // The first wait may return at once because the ESC byte is readable, though it is no key yet:
  // more of a sequence could follow. The loop asks again until the decoder gives up waiting, and
  // ten turns bound it if that never happens.
  for (int i = 0; i < 10; ++i) {
    if (platform->console().readKeyboard(&key) == ConsoleInput::kKey)
      break;
    platform->clock().waitForInput(2.0);
  }
  EXPECT_EQ(key, "\x1b");
  // Each wait asked for two seconds, so finishing within one means the pending ESC shortened it.
  EXPECT_LT(secondsSince(start), 1.0);

  // This is the only write end, so closing it gives the platform an end of file. The closed state
  // must then be reported at each later read, not just once.
  close(keys[1]);
  platform->clock().waitForInput(2.0);
  EXPECT_EQ(platform->console().readKeyboard(&key), ConsoleInput::kClosed);
  EXPECT_EQ(platform->console().readKeyboard(&key), ConsoleInput::kClosed);
  // A closed keyboard no longer wakes the wait.
  start = WallClock::now();
  platform->clock().waitForInput(0.3);
  EXPECT_GE(secondsSince(start), 0.25);
  close(keys[0]);
}

TEST(PosixConsole, TerminalKeyboardIsRawWhileOpenAndRestoredAfter) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  tcgetattr(slave, &before);
  PosixOptions options = quietOptions();
  options.keyboardFd = slave;
  auto platform = makePosixPlatform(options);
  // Building the platform is enough to make the keyboard raw; no line has been opened and no key
  // read.
  termios during{};
  tcgetattr(slave, &during);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
  // With VMIN at 0 a read need not wait for a first byte, so looking for a key cannot block the
  // door.
  EXPECT_EQ(during.c_cc[VMIN], 0);
  // Keys come one at a time, without Enter.
  ASSERT_EQ(write(master, "x", 1), 1);
  platform->clock().waitForInput(2.0);
  std::string key;
  ASSERT_EQ(platform->console().readKeyboard(&key), ConsoleInput::kKey);
  EXPECT_EQ(key, "x");

  platform->restoreConsole();
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  // Twice is harmless, and the destructor does not undo a later change.
  platform->restoreConsole();
  // This stands for a change made by whoever uses the terminal next. A destructor that restored
  // the settings a second time would switch ECHO back on, and the last comparison would fail.
  after.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(slave, TCSANOW, &after);
  platform.reset();
  termios last{};
  tcgetattr(slave, &last);
  EXPECT_EQ(last.c_lflag, after.c_lflag);
  close(master);
  close(slave);
}

TEST(PosixConsole, DestructorRestoresTheKeyboard) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  tcgetattr(slave, &before);
  PosixOptions options = quietOptions();
  options.keyboardFd = slave;
  // The platform is built and destroyed with no call to restoreConsole(), so the destructor alone
  // has to put the terminal back.
  makePosixPlatform(options).reset();
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  close(master);
  close(slave);
}

TEST(PosixConsole, AWrittenTerminalIsHandedBackResetWithRow25Erased) {
  // The sequences reset the colours, move to row 25, column 1, and erase that row.
  const std::string handBack = "\x1b[0m\x1b[25;1H\x1b[2K";
  struct Case {
    const char* name;
    std::string written;  // what the door wrote to the console
    std::string expected;
  };
  // Writing an empty text does not count as using the console, so that terminal gets no hand-back
  // sequence either.
  const Case cases[] = {
      {"after a screen", "\x1b[33;1m......", "\x1b[33;1m......" + handBack},
      {"never written", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    PosixOptions options = quietOptions();
    options.consoleFd = slave;
    auto platform = makePosixPlatform(options);
    platform->console().write(c.written);
    platform->restoreConsole();
    // Once only: the destructor adds nothing.
    platform.reset();
    EXPECT_EQ(readAvailable(master, 300), c.expected);
    close(master);
    close(slave);
  }
}

TEST(PosixConsole, ConsoleModeDecidesTheTranslation) {
  // 0xDB becomes U+2588, the bytes E2 96 88, and 0x02 becomes U+263B, the bytes E2 98 BB. The
  // escape sequence and the CR LF must come through unchanged, although ESC, CR and LF are control
  // codes just like 0x02.
  const std::string cp437 = "\x1b[1m\xdb\x02\r\n";
  const std::string utf8 = "\x1b[1m\xE2\x96\x88\xE2\x98\xBB\r\n";
  struct Case {
    const char* name;
    std::string mode;
    std::string locale;
    bool remote;
    // A reference is enough here, because the two strings above outlive the table.
    const std::string& expected;
  };
  const Case cases[] = {
      {"utf8 always translates", "utf8", "C", false, utf8},
      {"cp437 never does", "cp437", "en_US.UTF-8", true, cp437},
      {"unset, remote, UTF-8 locale", "", "en_US.UTF-8", true, utf8},
      {"unset, remote, utf8 spelt small", "", "C.utf8", true, utf8},
      {"unset, remote, other locale", "", "C", true, cp437},
      {"unset, local run", "", "en_US.UTF-8", false, cp437},
      {"unknown mode counts as unset", "latin1", "de_DE.UTF-8", true, utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int console[2];
    ASSERT_EQ(pipe(console), 0);
    PosixOptions options = quietOptions();
    options.consoleFd = console[1];
    options.consoleMode = c.mode;
    options.locale = c.locale;
    auto platform = makePosixPlatform(options);
    // This sets the remote state directly, so no line has to be opened to test the choice.
    platform->setRemote(c.remote);
    platform->console().write(cp437);
    // Closing the write end gives the reader an end of file after the last byte.
    close(console[1]);
    EXPECT_EQ(readAvailable(console[0]), c.expected);
    close(console[0]);
  }
}

TEST(PosixConsole, SuccessfulLineOpenMakesTheRunRemote) {
  struct Case {
    const char* name;
    bool consoleIsTerminal;
    const char* expected;
  };
  const Case cases[] = {
      // Local until the line opens, then UTF-8 for the sysop's terminal.
      {"a terminal", true, "\xb0\xE2\x96\x91"},
      // A remote run's output that is no terminal (a BBS's log file) gets
      // nothing once the line is open.
      {"a pipe", false, "\xb0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyLine line;
    int console[2];
    if (c.consoleIsTerminal) {
      ASSERT_EQ(openpty(&console[0], &console[1], nullptr, nullptr, nullptr),
                0);
    } else {
      ASSERT_EQ(pipe(console), 0);
    }
    PosixOptions options = quietOptions();
    options.consoleFd = console[1];
    options.locale = "en_US.UTF-8";
    options.com1Device = line.device;
    auto platform = makePosixPlatform(options);
    platform->console().write("\xb0");
    std::string err;
    // "Local" is no speed, yet the open succeeds, and it is that success that makes the run
    // remote.
    ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "Local")));
    platform->console().write("\xb0");
    // The first 0xB0 is written while the run is still local and stays one byte. The second comes
    // after the open: a terminal gets it as U+2591, the bytes E2 96 91, and a pipe gets nothing
    // more.
    EXPECT_EQ(readAvailable(console[0]), c.expected);
    close(console[1]);
    close(console[0]);
  }
}

TEST(PosixEnvironment, EnvironmentChoosesDevicesModeAndLocale) {
  setenv("PELKORN_COM1", "/dev/pts/77", 1);
  // An empty variable counts as unset: COM2 falls back to its default device, and the empty LC_ALL
  // passes the choice on to LC_CTYPE, which comes before LANG.
  setenv("PELKORN_COM2", "", 1);
  setenv("PELKORN_CONSOLE", "utf8", 1);
  setenv("LC_ALL", "", 1);
  setenv("LC_CTYPE", "de_DE.UTF-8", 1);
  setenv("LANG", "C", 1);
  PosixOptions options = posixOptionsFromEnvironment();
  EXPECT_EQ(options.com1Device, "/dev/pts/77");
  EXPECT_EQ(options.com2Device, "/dev/ttyS1");
  EXPECT_EQ(options.consoleMode, "utf8");
  EXPECT_EQ(options.locale, "de_DE.UTF-8");
  EXPECT_EQ(options.keyboardFd, 0);
  EXPECT_EQ(options.consoleFd, 1);
  unsetenv("PELKORN_COM1");
  unsetenv("PELKORN_COM2");
  unsetenv("PELKORN_CONSOLE");
  unsetenv("LC_CTYPE");
  // LC_ALL is still empty and LANG still "C", so with LC_CTYPE gone the locale now comes from
  // LANG.
  options = posixOptionsFromEnvironment();
  EXPECT_EQ(options.com1Device, "/dev/ttyS0");
  EXPECT_EQ(options.locale, "C");
}

// ---- Signals ------------------------------------------------------------

TEST(PosixSignals, SignalEndsTheWaitAndIsTakenOnce) {
  struct Case {
    int signalNumber;
    DoorSignal expected;
  };
  const Case cases[] = {
      {SIGHUP, DoorSignal::kHangUp},
      {SIGTERM, DoorSignal::kTerminate},
      {SIGINT, DoorSignal::kTerminate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signalNumber);
    PosixOptions options = quietOptions();
    // Signal handling has to be in place before the signal is raised, because the default action
    // of all three would end the test program.
    options.handleSignals = true;
    auto platform = makePosixPlatform(options);
    // Sent before the wait: it stays pending until the wait lets it in, so
    // it cannot slip past.
    raise(c.signalNumber);
    WallClock::time_point start = WallClock::now();
    platform->clock().waitForInput(5.0);
    EXPECT_LT(secondsSince(start), 1.0);
    EXPECT_EQ(platform->signals().take(), c.expected);
    // Taking a signal clears it, so the door acts on it once.
    EXPECT_EQ(platform->signals().take(), DoorSignal::kNone);
  }
}

// A caller's flood keeps input ready at every look, and a poll that finds
// input ready returns before it lets a signal in. The signal is seen all
// the same: by the wait, and by a door so busy with keys that it never
// waits.
TEST(PosixSignals, SignalIsSeenWhileInputIsAlwaysReady) {
  for (bool waits : {true, false}) {
    SCOPED_TRACE(waits ? "the door waits" : "the door never waits");
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    std::string flood(100000, 'z');
    // Without blocking, the write stops when the socket's buffer is full and returns a partial
    // count. More than 50000 bytes must fit, so that the loop below, which takes one key per turn,
    // does not soon run dry.
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    ASSERT_GT(write(ends[1], flood.data(), flood.size()), 50000);
    PosixOptions options = quietOptions();
    options.handleSignals = true;
    options.com1Device = "fd:" + std::to_string(ends[0]);
    auto platform = makePosixPlatform(options);
    std::string err;
    ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "19200")));
    raise(SIGTERM);
    WallClock::time_point start = WallClock::now();
    DoorSignal seen = DoorSignal::kNone;
    std::string key;
    // The two seconds only stop a loop that never sees the signal. The real demand is the 0.2
    // seconds checked after it.
    while (seen == DoorSignal::kNone && secondsSince(start) < 2) {
      if (waits)
        platform->clock().waitForInput(5.0);
      ASSERT_EQ(readLineKey(platform->line(), &key), LineStatus::kOk);
      ASSERT_EQ(key, "z");
      // In the second round nothing waits, so take() itself has to let the pending signal in.
      seen = platform->signals().take();
    }
    EXPECT_EQ(seen, DoorSignal::kTerminate);
    EXPECT_LT(secondsSince(start), 0.2);
    // The platform is destroyed before the socket is closed, so it never works on a closed
    // descriptor.
    platform.reset();
    close(ends[0]);
    close(ends[1]);
  }
}

TEST(PosixSignals, SignalCutsAPauseShortAndBrokenPipesAreIgnored) {
  PosixOptions options = quietOptions();
  // This also makes the process ignore SIGPIPE. With the default action the last raise would end
  // the test program, so merely getting past it is the check.
  options.handleSignals = true;
  auto platform = makePosixPlatform(options);
  WallClock::time_point start = WallClock::now();
  platform->clock().pause(0.2);
  // With no signal pending the pause must last its full time; this is the measure for the
  // shortened one below.
  EXPECT_GE(secondsSince(start), 0.19);
  // The signal is raised before the pause begins and must still cut it short, so it may not be
  // lost in between.
  raise(SIGTERM);
  start = WallClock::now();
  platform->clock().pause(5.0);
  EXPECT_LT(secondsSince(start), 1.0);
  EXPECT_EQ(platform->signals().take(), DoorSignal::kTerminate);
  // A line whose other end is gone gives EPIPE, not the end of the door.
  raise(SIGPIPE);
}

// ---- Clock --------------------------------------------------------------

TEST(PosixClock, TimeOfDayDateAndWeekdayFollowTheLocalClock) {
  auto platform = makePosixPlatform(quietOptions());
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // The time of day is counted in seconds since local midnight: 13:05:30 is 13 * 3600 + 5 * 60 +
  // 30 = 47130. The tolerance covers the fraction missing here and the time between the two
  // readings.
  double expected = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  double t1 = platform->clock().timeOfDay();
  EXPECT_NEAR(t1, expected, 2.0);
  EXPECT_GE(t1, 0.0);
  platform->clock().pause(0.05);
  double t2 = platform->clock().timeOfDay();
  // The clock needs a resolution finer than a second: one that counted whole seconds would show a
  // difference of 0 or 1 here, and both fail.
  EXPECT_GE(t2 - t1, 0.045);
  EXPECT_LT(t2 - t1, 1.0);
  char date[16];
  strftime(date, sizeof date, "%m-%d-%Y", &local);
  EXPECT_EQ(platform->clock().todayDate(), date);
  // The weekday counts from Sunday as 0, as tm_wday does.
  EXPECT_EQ(platform->clock().weekday(), local.tm_wday);
}

}  // namespace
