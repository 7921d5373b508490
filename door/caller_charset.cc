// The caller's character set: the choice, and auto's work on the line.
#include "door/caller_charset.h"

#include <functional>

#include "door/channels.h"
#include "door/ending.h"
#include "platform/clock.h"
#include "platform/line.h"

namespace {

// Reads the answers until `done` holds or `seconds` pass, waking for the
// caller's bytes, and gives the last answers read.
TerminalAnswers awaitAnswers(
    Door& door, double seconds,
    const std::function<bool(const TerminalAnswers&)>& done) {
  double deadline = door.time.timeOfDay() + seconds;
  for (;;) {
    // A hang-up or a termination signal raises its ending here, before another round of waiting
    // starts.
    actOnSignals(door);
    TerminalAnswers answers;
    takeLineAnswers(door, &answers);
    // The time left is worked out after the answers are read, and `done` is tested before it, so
    // an answer that came in during the last wait still counts although the deadline has passed.
    double left = deadline - door.time.timeOfDay();
    if (done(answers) || left <= 0)
      return answers;
    // This can return early, for a key or after the one-second limit on a line with modem lines,
    // so the loop works out the time left anew and the deadline bounds the total.
    waitForInput(door, left);
  }
}

// Only the two open states keep the wait going. Any other, kNotAsked included, ends it at once.
bool waitsForTerminalType(const TerminalAnswers& answers) {
  return answers.terminalType == TerminalTypeAnswer::kAsked ||
         answers.terminalType == TerminalTypeAnswer::kRequested;
}

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// What the terminal type told, when it decided nothing.
std::string terminalTypeText(const TerminalAnswers& answers) {
  // settleCharset returns earlier for a name that decides, so kNamed here means one
  // charsetOfTerminalType did not know. The open states fall through to the timeout text.
  switch (answers.terminalType) {
  case TerminalTypeAnswer::kNamed:
    return "the telnet terminal type " + quoted(answers.terminalTypeName) +
           " decides nothing";
  case TerminalTypeAnswer::kRefused:
    return "the telnet client gives no terminal type";
  case TerminalTypeAnswer::kBroken:
    return "the telnet client's terminal type is no name";
  case TerminalTypeAnswer::kAsked:
  case TerminalTypeAnswer::kRequested:
  case TerminalTypeAnswer::kNotAsked:
    break;
  }
  return "the telnet client named no terminal type within 1 second";
}

// The probe on the line: the answer's column decides, no answer means code
// page 437. The three glyphs a code page 437 terminal drew are blanked
// again; a UTF-8 one drew nothing.
std::string probe(Door& door) {
  // The line is told before the probe goes out, so a quick answer cannot arrive unexpected.
  door.line.expectCursorReport(kCharsetProbeSeconds);
  writeSerial(door, kCharsetProbe, false);
  TerminalAnswers answers =
      awaitAnswers(door, kCharsetProbeSeconds,
                   [](const TerminalAnswers& a) { return a.cursorReported; });
  if (!answers.cursorReported) {
    // Silence does not tell whether the glyphs were drawn, so they are erased in any case.
    writeSerial(door, kCharsetProbeErase, false);
    door.term.lineCharset = Charset::kCp437;
    return "no answer to the cursor probe within 1 second";
  }
  int column = answers.cursor.column;
  door.term.lineCharset = charsetOfProbeColumn(column);
  if (door.term.lineCharset != Charset::kUtf8)
    writeSerial(door, kCharsetProbeErase, false);
  return "the cursor probe: column " + std::to_string(column);
}

// With neither a line option nor a DOOR32.SYS handle the setting is empty, and the line itself is
// asked what the port stands for.
std::string lineSettingOf(Door& door) {
  const DoorConfig& config = door.config;
  return config.lineSetting.empty() ? door.line.target(config.commPort)
                                    : config.lineSetting;
}

}  // namespace

CharsetSetting charsetSettingOf(const StartOptions& options) {
  CharsetSetting setting;
  // The option returns before the environment is looked at, so a bad PELKORN_CHARSET beside it is
  // not kept in `ignored`.
  if (options.charset) {
    setting.choice = *options.charset;
    setting.from = CharsetFrom::kOption;
    return setting;
  }
  if (options.environmentCharset.empty())
    return setting;
  if (parseCharsetChoice(options.environmentCharset, &setting.choice)) {
    setting.from = CharsetFrom::kEnvironment;
  } else {
    // `from` stays kDefault here, so charsetSourceText reports "the default".
    setting.ignored = options.environmentCharset;
  }
  return setting;
}

std::string charsetSourceText(const CharsetSetting& setting) {
  switch (setting.from) {
  case CharsetFrom::kOption:
    return "--charset";
  case CharsetFrom::kEnvironment:
    return "PELKORN_CHARSET";
  case CharsetFrom::kDefault:
    break;
  }
  return "the default";
}

bool probesOnLine(const std::string& lineSetting) {
  return lineSetting != "stdio";
}

// Needs the link mode, graphics mode and line setting that readDoorFiles leaves in the config. A
// fixed choice returns without touching the line.
std::string settleCharset(Door& door) {
  const CharsetSetting& setting = door.config.charset;
  Terminal& term = door.term;
  switch (setting.choice) {
  case CharsetChoice::kCp437:
    term.lineCharset = Charset::kCp437;
    return charsetSourceText(setting);
  case CharsetChoice::kUtf8:
    term.lineCharset = Charset::kUtf8;
    return charsetSourceText(setting);
  case CharsetChoice::kAscii:
    term.lineCharset = Charset::kAscii;
    return charsetSourceText(setting);
  case CharsetChoice::kAuto:
    break;
  }
  // Set before anything is sent: writeSerial translates by this value, so the probe goes out
  // untranslated, and each later return that decides nothing keeps it.
  term.lineCharset = Charset::kCp437;
  if (!isRemote(door))
    return "auto: a local run, at the console";
  std::string how;
  if (door.line.askTerminalType()) {
    TerminalAnswers answers = awaitAnswers(
        door, kTerminalTypeSeconds,
        [](const TerminalAnswers& a) { return !waitsForTerminalType(a); });
    std::optional<Charset> named;
    if (answers.terminalType == TerminalTypeAnswer::kNamed)
      named = charsetOfTerminalType(answers.terminalTypeName);
    if (named) {
      term.lineCharset = *named;
      return "auto: the telnet terminal type " +
             quoted(answers.terminalTypeName);
    }
    // The reason is carried into the final text, as in "auto: the telnet client gives no terminal
    // type; no cursor probe for a caller without ANSI".
    how = terminalTypeText(answers) + "; ";
  }
  if (!probesOnLine(lineSettingOf(door)))
    return "auto: " + how +
           "no cursor probe on stdio, where the BBS speaks for the caller";
  if (door.config.graphicsMode != GraphicsMode::kColor)
    return "auto: " + how + "no cursor probe for a caller without ANSI";
  return "auto: " + how + probe(door);
}

// The name went through printableText when the drop file was read, so it brings no control bytes
// into the log.
std::string charsetLogText(const Door& door, const std::string& how) {
  return "the visit of " + door.config.callerName + " sends " +
         std::string(charsetName(door.term.lineCharset)) + " (" + how + ")";
}
