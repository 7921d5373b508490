/*
 * Plays the caller's line in virtual time. Scripted bytes wait in `in` until the clock reaches
 * them; receive then feeds them to the key decoder, from which readKey and readAnswers both take.
 * A write meets the scripted faults first, then the carrier, then clear-to-send, and one that
 * stalls moves the clock itself. nextWake tells a waiting clock when the next of these events is
 * due.
 */
#include "tests/support/fake_line.h"

#include <algorithm>

Status FakeLine::open(const std::string& port, const std::string& line,
                      const std::string& speed) {
  ++openCalls;
  openedPort = port;
  openedLine = line;
  openedSpeed = speed;
  if (openFails)
    return Status::error(openError);
  isOpen = true;
  return Status();
}

void FakeLine::close() {
  // Only closing an open line counts, so a close followed by finish adds one.
  if (isOpen)
    ++closes;
  isOpen = false;
}

void FakeLine::note(std::string_view bytes) {
  out.append(bytes);
  if (journal_ != nullptr)
    journal_->push_back({'S', std::string(bytes), clock_.now});
}

LineStatus FakeLine::write(std::string_view bytes, size_t* written) {
  *written = 0;
  if (!isOpen)
    return LineStatus::kIoError;
  if (!writeFaults.empty()) {
    WriteFault fault = writeFaults.front();
    writeFaults.pop_front();
    // The part before the fault is really sent: with `after` 3 and 10 bytes, 3 are kept and
    // reported. An `after` beyond the length is cut to it.
    size_t part = std::min(fault.after, bytes.size());
    note(bytes.substr(0, part));
    *written = part;
    clock_.advanceTo(clock_.now + 1.0);
    return fault.status;
  }
  if (!carrierUp()) {
    clock_.advanceTo(clock_.now + kCarrierTimeoutSeconds);  // the driver waits
    return LineStatus::kTimeout;
  }
  if (clock_.now < ctsLowUntil) {
    clock_.advanceTo(clock_.now + 1.0);
    return LineStatus::kTimeout;
  }
  note(bytes);
  *written = bytes.size();
  return LineStatus::kOk;
}

// Only the front entry is examined, so `in` must be in order of time; a later entry in front holds
// back those behind it.
void FakeLine::receive() {
  // What has arrived by now reaches the key decoder, each at its time, as
  // the bytes of the real line do.
  while (isOpen && !in.empty() && in.front().at <= clock_.now) {
    feedKeyBytes(keys_, in.front().bytes, in.front().at);
    in.pop_front();
  }
}

double FakeLine::terminalTypeDueAt() const {
  if (terminalTypeAskedAt < 0 ||
      terminalTypeReply == TerminalTypeAnswer::kAsked) {
    return kFakeNever;
  }
  return terminalTypeAskedAt + terminalTypeDelay;
}

bool FakeLine::askTerminalType() {
  if (!isOpen || !telnet)
    return false;
  terminalTypeAskedAt = clock_.now;
  return true;
}

void FakeLine::expectCursorReport(double seconds) {
  cursorReportDueAt = clock_.now;
  ::expectCursorReport(keys_, clock_.now, seconds);
}

LineStatus FakeLine::readAnswers(TerminalAnswers* answers) {
  *answers = TerminalAnswers();
  receive();
  if (terminalTypeAskedAt >= 0) {
    bool come = clock_.now >= terminalTypeDueAt();
    answers->terminalType =
        come ? terminalTypeReply : TerminalTypeAnswer::kAsked;
    if (come && terminalTypeReply == TerminalTypeAnswer::kNamed)
      answers->terminalTypeName = terminalTypeName;
  }
  answers->cursorReported = takeCursorReport(keys_, &answers->cursor);
  std::string dropped;
  // Keys that arrive among the answers are taken and dropped until the decoder has none ready.
  while (takeKey(keys_, clock_.now, &dropped)) {
  }
  if (!carrierUp() && !deviceLine && !hasPendingBytes(keys_))
    return LineStatus::kIoError;
  return LineStatus::kOk;
}

LineStatus FakeLine::readKey(std::string* key) {
  key->clear();
  receive();
  if (takeKey(keys_, clock_.now, key))
    return LineStatus::kOk;
  // A lost carrier is reported only once the decoder holds no pending bytes, so input that came
  // before the hang-up is still read.
  if (!carrierUp() && !deviceLine && !hasPendingBytes(keys_))
    return LineStatus::kIoError;
  return LineStatus::kOk;
}

uint8_t FakeLine::modemStatus() {
  uint8_t status = 0;
  if (carrierUp())
    status |= kCarrierDetect;
  if (clock_.now >= ctsLowUntil)
    status |= kClearToSend;
  return status;
}

double FakeLine::nextWake(double now) const {
  double next = kFakeNever;
  if (isOpen && !in.empty())
    next = in.front().at;
  // An unfinished escape sequence counts as a lone Esc after a while.
  double keyDue = secondsUntilKey(keys_, now);
  if (keyDue >= 0)
    next = std::min(next, now + keyDue);
  // A hang-up wakes the wait; a device's carrier drops unseen.
  if (isOpen && carrierUp() && !deviceLine)
    next = std::min(next, carrierLostAt);
  // An answer already due must not count: its time would lie in the past and end every later wait
  // at once, with the clock standing still.
  if (terminalTypeDueAt() > now)
    next = std::min(next, terminalTypeDueAt());
  return next;
}
