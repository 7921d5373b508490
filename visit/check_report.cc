// The sysop's check: start-up's reading of the two files, laid out with
// where each value came from.
#include "visit/check_report.h"

#include <cstddef>
#include <string>
#include <vector>

#include "door/caller_charset.h"
#include "door/door.h"
#include "door/drop_files.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/line.h"
#include "scores/score_file.h"
#include "screen/ansi.h"
#include "screen/door_texts.h"
#include "visit/daily_plays.h"

namespace {

// The meaning of each configuration item, by number.
constexpr const char* kConfigMeanings[] = {"door-information file",
                                           "BBS name",
                                           "sysop's first name",
                                           "sysop's last name",
                                           "not used",
                                           "not used",
                                           "not used",
                                           "not used",
                                           "speed override"};

// Makes an empty value visible in the report, where it would otherwise look like a gap. Used for
// the speed and the minutes, which are printed without quotes.
std::string shown(const std::string& text) {
  return text.empty() ? "(empty)" : text;
}

// The marks show where a value starts and ends, so blanks at its edges can be seen and an empty
// value reads as "". Quotes inside the text are left as they are.
std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// One line of the summary: a label in a column of its own, then the value.
std::string field(const std::string& label, const std::string& value) {
  // The colon is part of the 11-character label column. The line end is added here, so callers
  // join fields without adding their own.
  return fieldText(label + ":", 11) + value + "\n";
}

// A report line for each data file: ready, or what is in the way.
std::string dataFilesSection(Files& files) {
  std::string text = "Data files (in the working folder):\n";
  // Each file gets its own line, so a problem with the first does not hide the state of the
  // second.
  for (const char* path : {kPlayLogPath, kScoreFilePath}) {
    Status problem = files.dataFileProblem(path);
    text += "  " + fieldText(path, 13) +
            (problem.ok() ? "ready" : "cannot be used: " + problem.message()) +
            "\n";
  }
  return text;
}

// Names and items come from files a caller or a BBS wrote: no control
// byte of theirs reaches the sysop's terminal, only the report's own line
// ends.
std::string printableReport(const std::string& text) {
  // This local string hides the function shown() within the body.
  std::string shown;
  size_t at = 0;
  for (;;) {
    // Works piece by piece so that the line ends bypass printableText. For "a\nb" the first piece
    // is "a" and the next starts at index 2. After the last line end, find returns npos; the count
    // end - at is then larger than what remains, and substr cuts it to the rest.
    size_t end = text.find('\n', at);
    shown += printableText(text.substr(at, end - at));
    // Tested only after the piece is added, or the text after the last line end would be lost.
    if (end == std::string::npos)
      return shown;
    shown += '\n';
    at = end + 1;
  }
}

// Takes the number as the sysop counts it, from 1, not a vector index.
std::string itemText(size_t n) {
  return "item " + std::to_string(n);
}

std::string configSection(const DoorConfig& config,
                          const DoorFilesReading& reading) {
  // Without an open file there are no items to list, so the reason takes the place of the table.
  if (!reading.configOpened) {
    return "Configuration file: " + config.configPath +
           " cannot be read: " + reading.configError + "\n";
  }
  std::string text = "Configuration file: " + config.configPath + "\n";
  size_t number = 1;
  // Runs over the meanings and not over the items read, so the table has nine rows even for a
  // short file, and items past the ninth are not shown. With five items, number 5 reads index 4,
  // and numbers 6 to 9 say "(missing)". An item that is there but empty shows as "" instead.
  for (const char* meaning : kConfigMeanings) {
    std::string value = number <= reading.configItems.size()
                            ? quoted(reading.configItems[number - 1])
                            : "(missing)";
    text += "  " + fieldText(itemText(number), 8) + fieldText(meaning, 23) +
            value + "\n";
    ++number;
  }
  return text;
}

// Tells three cases apart: no file named, a named file that could not be opened, and a file that
// was read. The last argument says whether the name came from -d or from configuration item 1.
std::string dropFileSection(const DoorConfig& config,
                            const DoorFilesReading& reading,
                            bool dropFileFromOptions) {
  std::string text = "Door-information file: ";
  // Must come before the next test, which would also match here and print an error with no file
  // name in it.
  if (config.dropFilePath.empty() && !reading.dropFileOpened) {
    return text + "not read (the configuration names none)\n";
  }
  if (!reading.dropFileOpened) {
    return text + config.dropFilePath +
           " is not there (in any letter case) or cannot be read: " +
           reading.dropFileError + "\n";
  }
  text += reading.dropFileFound;
  // The file opened can differ from the one named, for instance in letter case. If item 1 names
  // DOOR.SYS and door.sys was found, the line reads "door.sys (item 1 names DOOR.SYS)". A reason
  // in dropFileChoice follows after a semicolon.
  if (reading.dropFileFound != config.dropFilePath) {
    text += " (" + std::string(dropFileFromOptions ? "-d" : "item 1") +
            " names " + config.dropFilePath;
    if (!reading.dropFileChoice.empty())
      text += "; " + reading.dropFileChoice;
    text += ")";
  }
  if (reading.door32)
    text += ", read as a DOOR32.SYS";
  return text + "\n";
}

std::string portField(const DoorConfig& config, const DoorFilesReading& reading,
                      bool fallback) {
  // Returns before dropItems is touched. The code below indexes items 0 and 1 directly and so
  // relies on a door-information file that start-up accepted.
  if (fallback)
    return field("Port", config.commPort + " (local fallback)");
  // A line from --line or the environment replaces the one in the door-information file. The port
  // is still printed, but marked as not used.
  bool lineGiven = reading.lineFrom == LineFrom::kOption ||
                   reading.lineFrom == LineFrom::kEnvironment;
  const std::string notUsed = ", not used: the line is given";
  if (reading.door32) {
    const std::string& type = reading.dropItems[0];
    const std::string& handle = reading.dropItems[1];
    // The order matters: a given line outweighs the comm type. Otherwise "0" is local, "1" is
    // serial and any other type is reported as telnet, so type "2" with handle "5" gives ", telnet
    // on handle 5".
    std::string kind = lineGiven     ? notUsed
                       : type == "0" ? ", a local call"
                       : type == "1" ? ", a serial line on handle " + handle
                                     : ", telnet on handle " + handle;
    return field("Port", config.commPort + " (line 1: comm type \"" + type +
                             "\"" + kind + ")");
  }
  const std::string& written = reading.dropItems[0];
  // Opens a parenthesis that the return below closes, so that the "not used" note can stand inside
  // it. The item's own text is quoted only where the port in use differs from it.
  std::string source =
      written == config.commPort ? "(item 1" : "(item 1 says " + written;
  return field("Port", config.commPort + " " + source +
                           (lineGiven ? notUsed : "") + ")");
}

// `before` is the speed before the override.
std::string speedField(const DoorConfig& config, const std::string& before,
                       const DoorFilesReading& reading, bool fallback) {
  // Names the origin of the speed before the override, which both forms of the line below mention.
  std::string source = fallback         ? "the local fallback"
                       : reading.door32 ? "line 3"
                                        : "item 5";
  // The BBS's speed stands, so item 9 is shown in quotes as the value that left it in place.
  if (keepsBbsSpeed(config)) {
    return field("Speed", shown(before) + " (" + source +
                              "; configuration item 9 is " +
                              quoted(config.speedOverride) + ")");
  }
  // Without a whole configuration the override is empty, and start-up
  // still puts it in place of the speed.
  std::string override = reading.configItems.size() >= 9
                             ? "configuration item 9"
                             : "the empty override of an unread configuration";
  return field("Speed", shown(config.portSpeed) + " (" + override +
                            ", in place of " + shown(before) + " from " +
                            source + ")");
}

// Compares the name that was asked for with nameLine, the line the name was really taken from.
// Both are needed, because an empty line makes start-up use another one, and the report then gives
// that as the reason.
std::string callerField(const DoorConfig& config,
                        const DoorFilesReading& reading, CallerName asked,
                        bool fallback) {
  std::string source;
  if (fallback) {
    source = "(local fallback: the sysop's names, configuration items 3 and 4)";
  } else if (!reading.door32) {
    source = reading.nameLine == 36 ? "(line 36, the alias: --caller-name "
                                      "alias)"
             : asked == CallerName::kAlias ? "(item 10: line 36 holds no alias)"
                                           : "(item 10)";
  } else if (asked == CallerName::kRealName) {
    source = reading.nameLine == 6
                 ? "(line 6, the real name: --caller-name real)"
                 : "(line 7, the alias: line 6 is empty)";
  } else {
    source = reading.nameLine == 7 ? "(line 7, the alias)"
                                   : "(line 6, the real name: line 7 is empty)";
  }
  return field("Caller", quoted(config.callerName) + " " + source);
}

// `before` is the minutes before the cap.
std::string minutesField(const DoorConfig& config, const std::string& before,
                         const DoorFilesReading& reading, bool fallback) {
  // In a DOOR.SYS the minutes stand one item before the graphics mark, so their number follows
  // from where the mark was found: a mark at item 20 puts them at item 19.
  std::string source = fallback         ? "the local fallback"
                       : reading.door32 ? "line 9"
                                        : itemText(reading.markItem - 1);
  // The two texts are equal when the cap changed nothing, and the cap is then not mentioned.
  if (config.minutesLeft == before) {
    return field("Minutes", shown(before) + " (" + source + ")");
  }
  // With 90 minutes at item 19 and a cap of 60, the line reads "60 (item 19 gives 90; visits are
  // capped at 60)".
  return field("Minutes", config.minutesLeft + " (" + source + " gives " +
                              shown(before) + "; visits are capped at " +
                              std::to_string(config.timeCap) + ")");
}

std::string graphicsField(const DoorConfig& config,
                          const DoorFilesReading& reading, bool fallback) {
  // Starts with a semicolon because it continues an open parenthesis. It is added for the local
  // fallback and for each graphics mode other than colour.
  const std::string asked =
      "; the prompt asks whether to go on without ANSI graphics";
  if (fallback) {
    return field("Graphics", graphicsModeName(config.graphicsMode) +
                                 " (local fallback" + asked + ")");
  }
  std::string source;
  if (reading.door32) {
    source = "(emulation " + reading.dropItems[9] + " at line 10";
  } else {
    std::string mark = reading.dropItems[reading.markItem - 1];
    source = "(mark " + mark + " at " + itemText(reading.markItem) +
             ", minutes at " + itemText(reading.markItem - 1);
  }
  if (config.graphicsMode != GraphicsMode::kColor)
    source += asked;
  return field("Graphics",
               graphicsModeName(config.graphicsMode) + " " + source + ")");
}

// `line` is the line a remote run opens; `byBbs` whether the run is a
// BBS's for certain (a line is given).
std::string runField(const DoorConfig& config, const DoorFilesReading& reading,
                     bool fallback, const std::string& line, bool byBbs) {
  // Shared by the outright refusal and the closing "By a BBS" line, so both promise the same
  // behaviour.
  const std::string refused =
      "; the door would log it, tell a caller on a given line so in one "
      "line, record nothing and end with status 1";
  std::string refusal = bbsRefusal(config, reading);
  // Comes before the other cases: when a BBS surely started the run, its refusal decides, even if
  // the local fallback would otherwise apply. Without a given line the refusal is not shown as the
  // outcome.
  if (byBbs && !refusal.empty())
    return field("Run", "refused for the BBS's caller: " + refusal + refused);
  std::string text;
  // The fallback, then the refused port, then remote, then local. The port test must precede the
  // remote one, since a refused port would otherwise be reported as a remote run. Refused and
  // remote runs return at once; the other two go on to the "By a BBS" line.
  if (fallback) {
    text = field("Run", "local fallback for the sysop at the console: " +
                            reading.fallbackReason);
  } else if (refusesPort(config)) {
    return field("Run",
                 "refused: only COM1: and COM2: are served (COM0: "
                 "for a local call); the door would tell the sysop "
                 "and end with status 1");
  } else if (config.linkMode == LinkMode::kRemote) {
    // A DOOR.SYS's port is the caller's; any other line is named itself.
    return field(
        "Run",
        "remote: the caller is on " +
            (reading.lineFrom == LineFrom::kPort ? config.commPort : line));
  } else {
    text = field("Run",
                 "local call: COM0: opens no line; the caller is at the "
                 "console");
  }
  // Both are for a sysop at the keyboard: a BBS's start is refused.
  return text + field("By a BBS",
                      "refused when standard input is no "
                      "terminal" +
                          refused);
}

// The line a remote run opens, and where its setting comes from.
std::string lineField(const DoorConfig& config, const DoorFilesReading& reading,
                      const std::string& line) {
  // There is no default case, so a compiler can warn when a new LineFrom value is not handled.
  // kNone leaves the switch for the return at the end.
  switch (reading.lineFrom) {
  case LineFrom::kOption:
    return field("Line", line + " (--line)");
  case LineFrom::kEnvironment:
    return field("Line", line +
                             " (PELKORN_COM1, over DOOR32.SYS lines 1 "
                             "and 2)");
  case LineFrom::kDropFile:
    return field("Line", line + " (DOOR32.SYS lines 1 and 2)");
  case LineFrom::kPort:
    // Cuts the colon off the port to form the variable's name: "COM1:" gives PELKORN_COM1.
    return field("Line", config.commPort + " through " + line + " (PELKORN_" +
                             config.commPort.substr(0, 4) + " or its default)");
  case LineFrom::kNone:
    break;
  }
  return field("Line", "none: no line is opened");
}

// The caller's character set, and for auto how a visit would find it.
std::string charsetField(const DoorConfig& config, bool remote,
                         const std::string& line) {
  const CharsetSetting& setting = config.charset;
  // The parenthesis opened here closes only after the note on an ignored PELKORN_CHARSET value, so
  // the choice and its source stay together.
  std::string text = std::string(charsetChoiceName(setting.choice)) + " (" +
                     charsetSourceText(setting);
  if (!setting.ignored.empty()) {
    text += "; PELKORN_CHARSET " + quoted(setting.ignored) +
            " names no character set";
  }
  text += ")";
  // A fixed character set needs no more words; only auto depends on the run, the line and the
  // graphics mode.
  if (setting.choice != CharsetChoice::kAuto)
    return field("Charset", text);
  std::string how;
  if (!remote) {
    how = "code page 437: a local run, at the console";
  } else {
    // Only the first half of the sentence. The branches below append to it with +=, so a telnet
    // line names the terminal type first and then what applies if that does not decide.
    if (line.starts_with("telnet:"))
      how = "the telnet terminal type, where it decides; else ";
    // The line is tested before the graphics mode, so a line that takes no probe gives that as the
    // reason even when the caller has no ANSI either.
    if (!probesOnLine(line)) {
      how += "code page 437: no cursor probe on stdio";
    } else if (config.graphicsMode != GraphicsMode::kColor) {
      how += "code page 437: no cursor probe for a caller without ANSI";
    } else {
      how +=
          "the cursor probe before the first screen (no answer in 1 "
          "second: code page 437)";
    }
  }
  return field("Charset", text + ": " + how);
}

}  // namespace

// Reads the files through the same readDoorFiles step as start-up, applies the later changes to
// the resulting configuration and lays out each value with its source. The result is returned as
// text; nothing is printed here.
std::string checkReport(const Seams& seams, const StartOptions& options) {
  Door door(seams);
  DoorFilesReading reading;
  // A false result means the local fallback. The flag goes to the field functions, several of
  // which must not read dropItems in that case.
  bool fallback = !readDoorFiles(door, options, &reading);
  // A reference, so the cap and the override below change the door's own configuration and not a
  // copy.
  DoorConfig& config = door.config;
  config.charset = charsetSettingOf(options);

  // Start-up's later steps change two of the values: the cap and the
  // override. The report shows both sides of each.
  std::string minutesBefore = config.minutesLeft;
  // Both copies must be taken before the next two calls, or the report would compare each value
  // with itself and show no change.
  std::string speedBefore = config.portSpeed;
  capMinutes(config);
  applySpeedOverride(config);
  // A refused port opens no line, so it counts as not remote here even when the link mode says
  // otherwise. The line then stays empty, and the fields below describe a run without one.
  bool remote = config.linkMode == LinkMode::kRemote && !refusesPort(config);

  std::string text = std::string(kVersionText) + ": what a visit would use\n\n";
  text += configSection(config, reading);
  text += dropFileSection(config, reading, !options.dropFile.empty());
  text += "\n";
  text += portField(config, reading, fallback);
  text += speedField(config, speedBefore, reading, fallback);
  text += callerField(config, reading, options.callerName, fallback);
  text += minutesField(config, minutesBefore, reading, fallback);
  text += graphicsField(config, reading, fallback);

  // The line a visit would open, and where its setting comes from.
  std::string line;
  if (remote) {
    // A line setting goes first; the port's own target is looked up only when there is none.
    line = config.lineSetting.empty() ? door.line.target(config.commPort)
                                      : config.lineSetting;
  }
  // Only --line marks the run as a BBS's for certain. A line from the environment does not.
  text += runField(config, reading, fallback, line, !options.line.empty());
  if (remote) {
    text += lineField(config, reading, line);
  } else {
    text += field("Line", "none: no line is opened");
  }
  if (!config.nodeName.empty()) {
    text += field(
        "Node", config.nodeName + " (" +
                    (options.node.empty() ? "DOOR32.SYS line 11" : "-n") + ")");
  }
  // Without a remote line the console is asked with an empty string. The meaning below starts with
  // the code page 437 wording, which any answer other than "utf8" and "none" keeps.
  std::string encoding = door.console.encoding(remote ? line : "");
  std::string meaning = " (code page 437 is sent as it is)";
  if (encoding == "utf8")
    meaning = " (code page 437 is shown as UTF-8)";
  if (encoding == "none") {
    // On these two lines the caller uses standard input and output, which leaves no place for a
    // console. For any other line the reason given is that standard output is no terminal.
    meaning = line == "stdio" || line == "telnet:stdio"
                  ? " (the caller is on it: no console)"
                  : " (standard output is no terminal: no console unless "
                    "PELKORN_CONSOLE asks for one)";
  }
  text += charsetField(config, remote, line);
  text += field("Console", encoding + meaning);
  text += "\n" + dataFilesSection(door.files);
  // Filtering comes last and covers the whole text, so the field functions can insert names and
  // items as they were read. Anything added after this step would skip the filter.
  return printableReport(text);
}
