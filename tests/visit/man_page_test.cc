// The manual page pelkorn(6) renders with man(1) without warnings and holds
// its sections. Skipped where man or its formatter is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// doc/pelkorn.6, found from this file's place in tests/door/.
std::filesystem::path manPagePath() {
  std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
  return here.parent_path().parent_path() / "doc" / "pelkorn.6";
}

// Runs a shell command; returns its standard output and error, and its
// exit status in *status.
std::string run(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    *status = -1;
    return output;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.append(buffer, n);
  }
  *status = pclose(pipe);
  return output;
}

TEST(ManPage, RendersWithItsSections) {
  if (access("/usr/bin/man", X_OK) != 0 ||
      access("/usr/bin/nroff", X_OK) != 0) {
    GTEST_SKIP() << "man or nroff is not installed";
  }
  std::filesystem::path page = manPagePath();
  ASSERT_TRUE(std::filesystem::exists(page)) << page;
  int status = 0;
  std::string text =
      run("LC_ALL=C MANWIDTH=80 MANPAGER=cat man --warnings -l '" +
              page.string() + "'",
          &status);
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
                           "PELKORN_COM1",
                           "PELKORN_CONSOLE",
                           "telnet:fd:N",
                           "PELKORN.DAT",
                           "TODAY.DAT"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
  }
  EXPECT_EQ(text.find("SEE ALSO"), std::string::npos);
}

}  // namespace
