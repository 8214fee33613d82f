// The signals that end the program while it owns the terminal. SIGINT,
// SIGTERM, SIGHUP and SIGQUIT, SIGWINCH and SIGTSTP only leave their number
// in a pipe, for the main flow to act on; SIGSEGV and SIGABRT give the terminal
// back at once, from the handler, and then end the process as they would have.
#pragma once

#include <csignal>
#include <string_view>
#include <termios.h>

namespace astrion::terminal_signals {

// One process has one terminal, and a handler reaches its state only through
// file-scope variables: a second Install replaces the first.
// `saved` (may be null) is what the crash handlers hand back to `inputFd`;
// `wakeFd` gets one byte, the signal's number, per signal.
void Install(int inputFd, int outputFd, const termios* saved, int wakeFd);
void Uninstall();
// What the crash handlers write to the terminal; kept up to date by each frame.
void SetCrashRestore(std::string_view bytes);

// Stops the process as SIGTSTP does by default; returns once it is continued.
void StopThisProcess();

// Holds off the handled signals in this thread for its lifetime, so that no
// escape sequence is cut in half.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

// Every signal but the faults held off in this thread (for the threads the terminal starts,
// so that the signals go to the main flow).
void HoldAllSignalsInThisThread();

}  // namespace astrion::terminal_signals
