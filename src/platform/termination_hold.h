#pragma once
// Holds the signals that ask the program to end (SIGHUP when its terminal closes, SIGTERM,
// SIGINT) while an operation runs that must not be cut short: a deletion that has started to
// rewrite the card leaves it gutted when it stops half-way. A signal that arrives meanwhile is
// noted and raised again when the last hold ends, so it still takes effect, only later. Holds may
// nest and may be taken from any thread; the signals are held for the whole process.
namespace zopt::platform {

class TerminationHold {
  public:
    TerminationHold();
    ~TerminationHold();
    TerminationHold(const TerminationHold&) = delete;
    TerminationHold& operator=(const TerminationHold&) = delete;
};

}  // namespace zopt::platform
