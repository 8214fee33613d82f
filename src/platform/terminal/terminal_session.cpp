#include "platform/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/terminal/key_gate.h"
#include "platform/terminal/terminal_facts.h"
#include "platform/terminal/terminal_palette.h"
#include "platform/terminal/terminal_probe.h"
#include "platform/terminal/terminal_signals.h"

namespace astrion {

namespace {

// Flags 1 (disambiguate), 2 (event types), 8 (all keys as escape codes) and
// 16 (the text a key types): without 1 the keypad is ambiguous, without 8
// modifiers alone and the releases of Enter, Tab and ESC are not reported,
// and without 16 what Shift makes of a key other than a letter ("!", "_") is
// unknown, since it depends on the keyboard's layout.
constexpr std::string_view kPushKittyFlags = "\x1b[>27u";
constexpr std::string_view kPopKittyFlags = "\x1b[<u";
// Where keys have no releases (no kitty protocol), Enter, Tab and Alt+digit
// stand in for Ctrl, Alt and the F-keys; the game's screens name the PC's
// keys, so the title, the row below the game and the notice say this.
constexpr std::u32string_view kStandIns = U"Enter statt <CTRL>: Suche, Tab statt <ALT>: Marker, Alt+1..7 statt F1..F7";
constexpr std::string_view kTitleWithStandIns = "Astrion Vuvav 3O - Enter: Suche, Tab: Marker, Alt+1..7: F1..F7";
// XTWINOPS: the terminal keeps the old title and gives it back.
constexpr std::string_view kPushTitle = "\x1b[22;0t";
constexpr std::string_view kPopTitle = "\x1b[23;0t";

std::u32string NoticeText(bool standIns) {
  std::u32string text = U"Bitte das Terminal auf mindestens 80 \u00D7 25 Zeichen vergr\u00F6\u00DFern";
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((display != nullptr && *display != 0) || (wayland != nullptr && *wayland != 0)) {
    text += U" oder das Spiel mit --window im eigenen Fenster starten";
  }
  text += U".";
  if (standIns) {
    text += U" ";
    text += kStandIns;
    text += U".";
  }
  return text;
}

// A byte in the wake pipe that is no signal's number: the reader is to stop.
constexpr unsigned char kStopByte = 0xFF;

// Focus reports (CSI I, CSI O): keys pressed or released in another window
// are unseen, so a change releases the held ones. Only where keys have
// releases, which is where it matters.
constexpr std::string_view kFocusReportsOn = "\x1b[?1004h";
constexpr std::string_view kFocusReportsOff = "\x1b[?1004l";

// The xterm window operation that sets the size in characters.
std::string SizeRequest(int columns, int rows) {
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (written <= 0) return;  // the terminal is gone; nothing to show it
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Raw input and output, but the terminal's Ctrl+C, Ctrl+\ and Ctrl+Z still
// signal: a player expects them to end or suspend the program. (A
// kitty-protocol terminal sends them as key events instead; the decoder
// turns those into the same signals.)
termios GameModes(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  modes.c_cflag = (modes.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

}  // namespace

Microseconds TerminalSession::MonotonicNow() {
  return std::chrono::duration_cast<Microseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

TerminalSession::TerminalSession(VideoMemory& screen, EndChain& end, int inputFd, int outputFd)
    : screen_(screen),
      end_(end),
      input_(Input()),
      inputFd_(inputFd),
      outputFd_(outputFd) {}

TerminalSession::~TerminalSession() { Restore(); }

void TerminalSession::Start() {
  if (started_) return;
  started_ = true;
  if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe_[0] = wakePipe_[1] = -1;
  haveTermios_ = ::tcgetattr(inputFd_, &savedTermios_) == 0;
  terminal_signals::Install(inputFd_, outputFd_, haveTermios_ ? &savedTermios_ : nullptr, wakePipe_[1]);
  if (haveTermios_) {
    const termios modes = GameModes(savedTermios_);
    ::tcsetattr(inputFd_, TCSAFLUSH, &modes);
  }
  encoding_ = GlyphEncoding::FromLocale();

  // Does the terminal speak the kitty keyboard protocol, and does it have
  // synchronized updates? And where only the basic colours are known, what
  // are they? (Not on the Linux console, which would print the question.)
  TerminalReport report = ReportFromEnvironment();
  const bool askPalette = DecideTerminalFacts(report).colours == ColourMode::kAnsi16 && report.term != "linux";
  TerminalProbe probe;
  if (askPalette) WriteToTerminal(TerminalProbe::kPaletteQuery);
  WriteToTerminal(TerminalProbe::kQuery);
  const TimePoint giveUp = std::chrono::steady_clock::now() + kKittyAnswerWait;
  while (!probe.Finished()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd input{inputFd_, POLLIN, 0};
    const int ready = ::poll(&input, 1, static_cast<int>(left.count()) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (input.revents & POLLIN) == 0) break;
    std::array<std::uint8_t, 256> bytes{};
    const ssize_t count = ::read(inputFd_, bytes.data(), bytes.size());
    if (count <= 0) break;
    probe.Feed(std::span(bytes.data(), static_cast<std::size_t>(count)));
  }
  report.version = probe.Version();
  if (askPalette && DecideTerminalFacts(report).colours == ColourMode::kAnsi16) {
    reportedPalette_ = ReportedPaletteBytes(probe);
    report.vgaPaletteSet = !reportedPalette_.empty();
  }
  EnterPalette();
  renderer_ = Renderer(DecideTerminalFacts(report));
  renderer_.SetGlyphEncoding(encoding_);
  renderer_.SetSynchronizedUpdates(probe.SynchronizedUpdates());
  if (probe.KittyAnswered()) {
    WriteToTerminal(kPushKittyFlags);
    WriteToTerminal(kFocusReportsOn);
    kittyPushed_ = true;
  }
  decoder_.SetKittyEvents(kittyPushed_);
  // The Linux console would print a title's sequence.
  titled_ = !kittyPushed_ && report.term != "linux";
  EnterTitle();
  renderer_.SetNotice(NoticeText(!kittyPushed_));
  if (!kittyPushed_) renderer_.SetHint(std::u32string(kStandIns));
  decoder_.SetSingleByteCharacters(encoding_.SingleByte());
  const std::string typed = probe.TakeInput();
  int signalKey = 0;
  input_.Deliver([&](InputQueues& queues) {
    KeyGate gate(queues, true, pressed_);
    decoder_.Feed(std::span(reinterpret_cast<const std::uint8_t*>(typed.data()), typed.size()), GameNow(), gate);
    signalKey = gate.SignalKey();
  });
  SignalKey(signalKey);

  RequestSize();
  UpdateTerminalSize();
  {
    // The reader holds off every signal, so that they reach the main flow,
    // whose frames hold them off in turn.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    reader_ = std::thread([this] {
      terminal_signals::HoldAllSignalsInThisThread();
      ReadInput();
    });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  Present();
}

void TerminalSession::StopReader() {
  if (!reader_.joinable()) return;
  stopReader_ = true;
  if (wakePipe_[1] >= 0) {
    [[maybe_unused]] const ssize_t ignored = ::write(wakePipe_[1], &kStopByte, 1);
  }
  reader_.join();
}

void TerminalSession::RequestSize() {
  winsize size{};
  if (::ioctl(outputFd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return;
  if (size.ws_col >= kWantedColumns && size.ws_row >= kWantedRows) return;
  oldColumns_ = size.ws_col;
  oldRows_ = size.ws_row;
  requestedColumns_ = std::max(oldColumns_, kWantedColumns);
  requestedRows_ = std::max(oldRows_, kWantedRows);
  WriteToTerminal(SizeRequest(requestedColumns_, requestedRows_));
  // A terminal that grants it does so at once; the first frame waits for that
  // rather than flashing the size notice.
  const TimePoint giveUp = std::chrono::steady_clock::now() + kResizeWait;
  while (std::chrono::steady_clock::now() < giveUp) {
    if (::ioctl(outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_col >= kWantedColumns && size.ws_row >= kWantedRows) {
      return;
    }
    ::poll(nullptr, 0, 5);
  }
}

void TerminalSession::EnterTitle() {
  if (!titled_) return;
  WriteToTerminal(kPushTitle);
  WriteToTerminal("\x1b]2;" + std::string(kTitleWithStandIns) + "\x1b\\");
}

void TerminalSession::EnterPalette() {
  if (!reportedPalette_.empty()) WriteToTerminal(VgaPaletteBytes());
}

void TerminalSession::EnterGameModes() {
  if (!haveTermios_) return;
  const termios modes = GameModes(savedTermios_);
  ::tcsetattr(inputFd_, TCSADRAIN, &modes);
}

bool TerminalSession::StillRequestedSize() const {
  if (oldColumns_ <= 0) return false;
  winsize size{};
  return ::ioctl(outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_col == requestedColumns_ &&
         size.ws_row == requestedRows_;
}

void TerminalSession::ForgetHeldKeys() {
  input_.Deliver([&](InputQueues& queues) { pressed_.ForgetAll(queues); });
}

void TerminalSession::Suspend() {
  if (!started_ || restored_) return;
  ForgetHeldKeys();
  // The screen left behind shows every text, blinking ones included.
  PresentAt(Renderer::VisiblePhase(GameNow()));
  {
    terminal_signals::HeldSignals hold;
    WriteToTerminal(RestoreBytes(Renderer::End::kBelowLastRow));
  }
  if (haveTermios_) ::tcsetattr(inputFd_, TCSADRAIN, &savedTermios_);
  terminal_signals::StopThisProcess();
  // Continued: the terminal is ours again, as at the start.
  EnterGameModes();
  if (kittyPushed_) {
    WriteToTerminal(kPushKittyFlags);
    WriteToTerminal(kFocusReportsOn);
  }
  EnterPalette();
  EnterTitle();
  oldColumns_ = oldRows_ = 0;
  RequestSize();
  UpdateTerminalSize();
  renderer_.Invalidate();
  presentedOnce_ = false;
  Present();
}

void TerminalSession::Restore(Renderer::End end) {
  if (!started_ || restored_) return;
  // The last screen stays in the terminal, with every text shown.
  PresentAt(Renderer::VisiblePhase(GameNow()));
  restored_ = true;
  StopReader();
  {
    terminal_signals::HeldSignals hold;
    WriteToTerminal(RestoreBytes(end));
  }
  if (haveTermios_) ::tcsetattr(inputFd_, TCSADRAIN, &savedTermios_);
  terminal_signals::Uninstall();
  for (int& fd : wakePipe_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

std::string TerminalSession::RestoreBytes(Renderer::End end) const {
  std::string bytes;
  if (kittyPushed_) {
    bytes += kFocusReportsOff;
    bytes += kPopKittyFlags;
  }
  bytes += reportedPalette_;
  if (titled_) bytes += kPopTitle;
  renderer_.AppendRestore(screen_, end, bytes);
  // A size the player chose since stands.
  if (StillRequestedSize()) bytes += SizeRequest(oldColumns_, oldRows_);
  return bytes;
}

void TerminalSession::UpdateCrashRestore() {
  std::string bytes = RestoreBytes(Renderer::End::kBelowLastRow);
  terminal_signals::SetCrashRestore(bytes);
}

void TerminalSession::WriteToTerminal(std::string_view bytes) { WriteAll(outputFd_, bytes); }

void TerminalSession::UpdateTerminalSize() {
  winsize size{};
  if (::ioctl(outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    renderer_.SetTerminalSize(size.ws_col, size.ws_row);
  } else {
    renderer_.SetTerminalSize(0, 0);
  }
  const bool open = !renderer_.TooSmall();
  if (keysOpen_.exchange(open) && !open) ForgetHeldKeys();
}

void TerminalSession::Present() { PresentAt(GameNow()); }

void TerminalSession::PresentAt(Microseconds now) {
  if (!started_ || restored_) return;
  bool repaint = false;
  if (resized_.exchange(false)) {
    UpdateTerminalSize();
    renderer_.Invalidate();
    repaint = true;
  }
  const std::uint64_t revision = screen_.Revision();
  const bool unchanged = !repaint && presentedOnce_ && revision == presentedRevision_;
  if (unchanged && !renderer_.BlinkDue(now)) return;
  frame_.clear();
  if (unchanged) {
    renderer_.BlinkFrame(screen_, frame_, now);
  } else {
    renderer_.Frame(screen_, frame_, now);
  }
  presentedRevision_ = revision;
  presentedOnce_ = true;
  if (frame_.empty()) return;
  terminal_signals::HeldSignals hold;
  WriteToTerminal(frame_);
  // A blink phase alone changes nothing of what hands the terminal back.
  if (!unchanged) UpdateCrashRestore();
}

std::optional<Microseconds> TerminalSession::NextBlinkFlip() {
  if (!started_ || restored_) return std::nullopt;
  return renderer_.NextBlinkFlip(GameNow());
}

void TerminalSession::SignalKey(int signal) {
  if (signal == SIGTSTP) {
    suspend_ = true;
  } else if (signal != 0 && endSignal_.load() == 0) {
    endSignal_ = signal;
  }
  if (signal != 0) input_.Wake();
}

void TerminalSession::CheckForEnd() {
  const Microseconds from = MonotonicNow();
  bool held = suspend_.exchange(false);
  if (held) Suspend();
  const int signal = endSignal_.exchange(0);
  if (signal != 0) end_.EndProgram(128 + signal);
  if (renderer_.TooSmall() || resized_.load()) held = HoldWhileNoticeShows() || held;
  // Stopped or held: the game's clock stood still meanwhile.
  if (held) held_ += (MonotonicNow() - from).count();
}

bool TerminalSession::HoldWhileNoticeShows() {
  if (!started_ || restored_) return false;
  for (bool held = false;; held = true) {
    const std::uint64_t seen = input_.Events();
    PresentAt(GameNow());  // takes in a resize
    if (!renderer_.TooSmall()) return held;
    if (suspend_.exchange(false)) Suspend();
    const int signal = endSignal_.exchange(0);
    if (signal != 0) end_.EndProgram(128 + signal);
    input_.WaitForEvent(seen, std::nullopt);
  }
}

void TerminalSession::ReadInput() {
  bool inputOpen = true;
  std::array<std::uint8_t, 512> bytes{};
  while (!stopReader_) {
    int timeoutMs = -1;
    if (const auto deadline = decoder_.Deadline()) {
      const auto left = *deadline - GameNow();
      timeoutMs = left.count() <= 0 ? 0 : static_cast<int>((left.count() + 999) / 1000);
    }
    std::array<pollfd, 2> watched{{{wakePipe_[0], POLLIN, 0}, {inputOpen ? inputFd_ : -1, POLLIN, 0}}};
    const int ready = ::poll(watched.data(), watched.size(), timeoutMs);
    if (ready < 0 && errno != EINTR) return;
    const Microseconds now = GameNow();

    if ((watched[0].revents & POLLIN) != 0) {
      std::array<unsigned char, 16> signals{};
      const ssize_t count = ::read(wakePipe_[0], signals.data(), signals.size());
      for (ssize_t i = 0; i < count; ++i) {
        const int signal = signals[static_cast<std::size_t>(i)];
        if (signal == kStopByte) return;
        if (signal == SIGWINCH) {
          resized_ = true;
        } else if (signal == SIGTSTP) {
          suspend_ = true;
        } else if (endSignal_.load() == 0) {
          endSignal_ = signal;
        }
      }
      input_.Wake();
    }

    ssize_t count = 0;
    if ((watched[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      count = ::read(inputFd_, bytes.data(), bytes.size());
      if (count <= 0 && (count == 0 || (errno != EINTR && errno != EAGAIN))) {
        // The terminal hung up: end as after SIGHUP, instead of waiting for
        // keys that can never come.
        inputOpen = false;
        if (endSignal_.load() == 0) endSignal_ = SIGHUP;
        input_.Wake();
      }
    }
    if (count > 0 || decoder_.Deadline()) {
      int signalKey = 0;
      input_.Deliver([&](InputQueues& queues) {
        KeyGate gate(queues, keysOpen_.load(), pressed_);
        if (count > 0) decoder_.Feed(std::span(bytes.data(), static_cast<std::size_t>(count)), now, gate);
        decoder_.Expire(now, gate);
        signalKey = gate.SignalKey();
      });
      SignalKey(signalKey);
    }
  }
}

Microseconds TerminalSession::Now() { return GameNow(); }

void TerminalSession::Sleep(std::uint64_t seen, std::optional<Microseconds> deadline) {
  std::optional<HostInput::TimePoint> until;
  // The deadline is on the game's clock, the wait on the monotonic one.
  if (deadline) {
    const Microseconds monotonic = *deadline + Microseconds{held_.load()};
    until = HostInput::TimePoint(std::chrono::duration_cast<HostInput::TimePoint::duration>(monotonic));
  }
  input_.WaitForEvent(seen, until);
}

}  // namespace astrion
