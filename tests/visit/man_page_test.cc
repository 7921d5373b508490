// The manual page pelkorn(6) renders with man(1) without warnings and holds
// its sections. Skipped where man or its formatter is not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// doc/pelkorn.6, found from this file's place in tests/door/.
std::filesystem::path manPagePath() {
  std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
  return here.parent_path().parent_path() / "doc" / "pelkorn.6";
}

// Runs man(1) on the page, without a shell, with a plain locale, a width
// of 80 and no pager; returns what it writes to standard output and error,
// and its exit status in *status.
std::string renderManPage(const std::string& page, int* status) {
  std::string output;
  int fds[2];
  if (pipe(fds) != 0) {
    *status = -1;
    return output;
  }
  pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    setenv("LC_ALL", "C", 1);
    setenv("MANWIDTH", "80", 1);
    setenv("MANPAGER", "cat", 1);
    execl("/usr/bin/man", "man", "--warnings", "-l", page.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
    output.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  *status = -1;
  if (child > 0 && waitpid(child, status, 0) != child)
    *status = -1;
  return output;
}

TEST(ManPage, RendersWithItsSections) {
  if (access("/usr/bin/man", X_OK) != 0 ||
      access("/usr/bin/nroff", X_OK) != 0) {
    GTEST_SKIP() << "man or nroff is not installed (Debian man-db; "
                    "tools/packages.sh ci installs it)";
  }
  std::filesystem::path page = manPagePath();
  ASSERT_TRUE(std::filesystem::exists(page)) << page;
  int status = 0;
  std::string text = renderManPage(page.string(), &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_EQ(text.find("warning"), std::string::npos) << text;
  for (const char* line : {"PELKORN(6)",
                           "\nNAME\n",
                           "\nSYNOPSIS\n",
                           "\nDESCRIPTION\n",
                           "\nOPTIONS\n",
                           "\nENVIRONMENT\n",
                           "\nFILES\n",
                           "\nEXIT STATUS\n",
                           "pelkorn --check [options] [configPath]",
                           "--version",
                           "--dropfile",
                           "--line",
                           "DOOR32.SYS",
                           "--scores",
                           "--format",
                           "--sysop-first",
                           "/var/games/pelkorn",
                           "PELKORN_COM1",
                           "PELKORN_CONSOLE",
                           "telnet:fd:N",
                           "tcp:HOST:PORT",
                           "--caller-name",
                           "--charset",
                           "PELKORN_CHARSET",
                           "The caller's character set",
                           "PELKORN.DAT",
                           "TODAY.DAT",
                           "--league sync",
                           "LEAGUE.CFG"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
  }
  EXPECT_EQ(text.find("SEE ALSO"), std::string::npos);
}

}  // namespace
