// End-to-end tests of the web bulletin: the page the real door writes,
// rendered by a real browser (Debian's chromium, headless): its screenshot
// shows each caller's row in the viewer's colours, and the page as the
// browser parsed it holds every caller in the viewer's order and a hostile
// name as plain text. Skipped with a message where chromium is missing
// (tools/packages.sh test installs it); PELKORN_CHROMIUM names another
// one. The sysop's files are read only when they are regular files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef PELKORN_HAS_PNG
#include <png.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/scores/score_test_records.h"

namespace {

namespace fs = std::filesystem;

// A fresh temporary folder, removed with the object.
struct TempFolder {
  std::string path;
  TempFolder() {
    char pattern[] = "/tmp/pelkorn-web-XXXXXX";
    if (mkdtemp(pattern) != nullptr)
      path = pattern;
  }
  ~TempFolder() {
    if (!path.empty())
      fs::remove_all(path);
  }
};

// The browser: PELKORN_CHROMIUM when set, else chromium (or
// chromium-browser) on PATH; "" when there is none.
std::string chromiumPath() {
  if (const char* setting = std::getenv("PELKORN_CHROMIUM"))
    return setting;
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t at = 0; at <= folders.size();) {
    size_t end = folders.find(':', at);
    if (end == std::string::npos)
      end = folders.size();
    for (const char* name : {"chromium", "chromium-browser"}) {
      std::string candidate = folders.substr(at, end - at) + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    at = end + 1;
  }
  return "";
}

// Runs the browser headless on `page` with `mode` (--screenshot=FILE or
// --dump-dom), a profile of its own in `folder`, and waits up to a minute
// for it. What it printed on standard output, or nullopt when it failed or
// took too long (its whole process group is killed then).
std::optional<std::string> runChromium(const std::string& chromium,
                                       const std::string& folder,
                                       const std::string& page,
                                       const std::string& mode) {
  std::vector<std::string> argv = {chromium,
                                   "--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--hide-scrollbars",
                                   "--user-data-dir=" + folder + "/profile",
                                   "--window-size=800,640",
                                   mode,
                                   "file://" + page};
  if (geteuid() == 0)
    argv.insert(argv.begin() + 1, "--no-sandbox");  // as CI runs
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0)
    return std::nullopt;
  pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    dup2(out[1], 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 2);
    std::vector<char*> args;
    for (std::string& arg : argv)
      args.push_back(arg.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  std::string printed;
  auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  bool late = false;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    giveUpAt - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      late = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0)
      continue;
    char buffer[8192];
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0)
      break;
    printed.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  if (child < 0)
    return std::nullopt;
  if (late)
    kill(-child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (late || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return printed;
}

// Writes PELKORN.DAT into `folder` and runs the door there with `args`;
// its exit status, and what it printed in *printed.
int runDoor(const std::string& folder, const std::string& scores,
            const std::vector<std::string>& args, std::string* printed) {
  std::ofstream(folder + "/PELKORN.DAT", std::ios::binary) << scores;
  DoorSetup setup;
  setup.folder = folder;
  setup.args = args;
  DoorRun run(setup);
  if (!run.started())
    return -1;
  std::optional<int> status = run.waitForExit(10000);
  *printed = run.consoleBytes;
  return status.value_or(-1);
}

// Level 1 with three callers (two of them tied, who keep the file's
// order) and level 2 with one.
std::string smallFile() {
  return score_test::record("ANN", 1, {{1, 300}}) +
         score_test::record("BOB", 1, {{1, 500}}) +
         score_test::record("CAT", 1, {{1, 300}, {2, 100}});
}

#ifdef PELKORN_HAS_PNG
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The colours of the default style sheet the page shows.
struct Named {
  const char* name;
  Rgb rgb;
};
constexpr Named kColours[] = {
    {"bright blue", {0x55, 0x55, 0xff}},   {"bright red", {0xff, 0x55, 0x55}},
    {"bright green", {0x55, 0xff, 0x55}},  {"bright cyan", {0x55, 0xff, 0xff}},
    {"bright yellow", {0xff, 0xff, 0x55}},
};

// The lines of coloured text of a screenshot, top to bottom, by colour: a
// line is a run of pixel rows in which one of kColours is drawn (pixels of
// exactly that colour, the inside of the glyphs), at least 3 rows high, so
// a thin rule under a heading is not one.
std::vector<std::string> colouredLines(const std::string& png,
                                       std::string* why) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, png.c_str()) == 0) {
    *why = image.message;
    return {};
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    *why = image.message;
    return {};
  }
  std::vector<std::string> lines;
  const char* current = nullptr;
  int height = 0;
  auto endRun = [&] {
    if (current != nullptr && height >= 3)
      lines.push_back(current);
    current = nullptr;
    height = 0;
  };
  for (size_t y = 0; y < image.height; ++y) {
    const char* colour = nullptr;
    int most = 1;  // a line needs two pixels of its colour in a row
    for (const Named& named : kColours) {
      int count = 0;
      for (size_t x = 0; x < image.width; ++x) {
        const unsigned char* p = &pixels[(y * image.width + x) * 3];
        count += Rgb{p[0], p[1], p[2]} == named.rgb;
      }
      if (count > most) {
        most = count;
        colour = named.name;
      }
    }
    if (colour != current)
      endRun();
    if (colour != nullptr) {
      current = colour;
      ++height;
    }
  }
  endRun();
  return lines;
}
#endif

// The screenshot of a small file's page: the title, then each level's
// heading, its rule's heading row and a line per caller, each in the
// level's colour (the viewer's bright green for level 1).
TEST(WebBulletinE2e, TheScreenshotShowsEveryCallerInTheViewersColours) {
  std::string chromium = chromiumPath();
  if (chromium.empty())
    GTEST_SKIP() << "chromium is not installed (tools/packages.sh test "
                    "installs it; PELKORN_CHROMIUM names another)";
#ifndef PELKORN_HAS_PNG
  GTEST_SKIP() << "the tests were built without libpng (Debian libpng-dev)";
#else
  TempFolder folder;
  ASSERT_FALSE(folder.path.empty());
  std::string printed;
  ASSERT_EQ(
      runDoor(folder.path, smallFile(),
              {"--scores", "--format", "html", "-o", "oil.html"}, &printed),
      0)
      << printed;
  std::string shot = folder.path + "/shot.png";
  ASSERT_TRUE(runChromium(chromium, folder.path, folder.path + "/oil.html",
                          "--screenshot=" + shot));
  std::string why;
  std::vector<std::string> lines = colouredLines(shot, &why);
  ASSERT_EQ(why, "");
  std::vector<std::string> want = {
      "bright blue",                                    // the title
      "bright green",  "bright red",                    // level 1's heading
      "bright green",  "bright green", "bright green",  // BOB, ANN, CAT
      "bright cyan",   "bright red",                    // level 2's heading
      "bright cyan",                                    // CAT
      "bright yellow",                                  // level 3's heading
  };
  ASSERT_GE(lines.size(), want.size()) << testing::PrintToString(lines);
  lines.resize(want.size());
  EXPECT_EQ(lines, want);
#endif
}

// The page as the browser parsed it: every caller in the viewer's order,
// the sysop's header and footer as the elements they are, and a name full
// of markup, quotes and control bytes as the text it is.
TEST(WebBulletinE2e, TheBrowserReadsEveryNameAsText) {
  std::string chromium = chromiumPath();
  if (chromium.empty())
    GTEST_SKIP() << "chromium is not installed (tools/packages.sh test "
                    "installs it; PELKORN_CHROMIUM names another)";
  TempFolder folder;
  ASSERT_FALSE(folder.path.empty());
  std::ofstream(folder.path + "/top.html") << "<header id=\"sysop\">THE OIL "
                                              "WELL</header>\n";
  std::ofstream(folder.path + "/end.html") << "<footer id=\"bye\">73</footer>";
  std::string scores =
      smallFile() +
      score_test::record("<i>\"&amp;'\x01\x7f</i>", 1, {{1, 200}}) +
      score_test::record("Jos\x82 <b>", 1, {{1, 100}});
  std::string printed;
  ASSERT_EQ(runDoor(folder.path, scores,
                    {"--scores", "1", "--format", "html", "--html-header",
                     "top.html", "--html-footer", "end.html", "-o", "oil.html"},
                    &printed),
            0)
      << printed;
  std::optional<std::string> dom = runChromium(
      chromium, folder.path, folder.path + "/oil.html", "--dump-dom");
  ASSERT_TRUE(dom);
  // The browser writes the text it read back with "&", "<" and ">" as
  // references again; an element a name had made would show as a tag.
  const char* names[] = {
      "BOB",
      "ANN",
      "CAT",
      "&lt;i&gt;\"&amp;amp;'??&lt;/i&gt;",
      "Jos\u00e9 &lt;b&gt;",
  };
  size_t at = 0;
  for (const char* name : names) {
    size_t found = dom->find(
        "<td class=\"pelkorn-name\">" + std::string(name) + "</td>", at);
    ASSERT_NE(found, std::string::npos) << name << "\n" << *dom;
    at = found;
  }
  EXPECT_EQ(dom->find("<i>"), std::string::npos);
  EXPECT_EQ(dom->find("<b>"), std::string::npos);
  EXPECT_NE(dom->find("<header id=\"sysop\">THE OIL WELL</header>"),
            std::string::npos);
  EXPECT_NE(dom->find("<footer id=\"bye\">73</footer>"), std::string::npos);
}

// The sysop's header, footer and style sheet are read only from regular
// files, whole: a FIFO (never waited for), a folder and a file over the
// bound are refused with the reason, and no bulletin is written.
TEST(WebBulletinE2e, TheSysopsFilesMustBeRegularAndSmall) {
  TempFolder folder;
  ASSERT_FALSE(folder.path.empty());
  ASSERT_EQ(mkfifo((folder.path + "/pipe").c_str(), 0600), 0);
  fs::create_directory(folder.path + "/parts");
  std::ofstream(folder.path + "/big.css") << std::string(256 * 1024 + 1, ' ');
  struct Case {
    const char* option;
    const char* file;
    const char* reason;
  } cases[] = {
      {"--html-header", "pipe", "pipe is a FIFO, not a regular file"},
      {"--html-footer", "parts", "parts is a folder, not a regular file"},
      {"--html-style", "big.css", "big.css is over 256 KiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string printed;
    EXPECT_EQ(runDoor(folder.path, smallFile(),
                      {"--scores", "--format", "html-fragment", c.option,
                       c.file, "-o", "oil.inc.html"},
                      &printed),
              1);
    std::erase(printed, '\r');
    EXPECT_EQ(printed, "pelkorn: the bulletin is not written: " +
                           std::string(c.reason) + "\n");
    EXPECT_FALSE(fs::exists(folder.path + "/oil.inc.html"));
  }
}

}  // namespace
