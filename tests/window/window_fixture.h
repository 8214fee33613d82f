// The window front end in this process, on a private X server: the test
// writes video memory and presses keys; the X server shows what the window
// drew.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/end_chain.h"
#include "platform/video_memory.h"
#include "platform/host/host.h"
#include "platform/window/window_session.h"
#include "x_display.h"

namespace astrion::xtest {

class WindowFixture : public ::testing::Test {
 protected:
  void OpenWindow(window::WindowOptions options = {false, 2}) {
    session = std::make_unique<window::WindowSession>(screen, end, options);
    host = std::make_unique<Host>(*session);
    session->Start(host->GetKeyboard());
    const auto found = x.FindWindow(window::kWindowTitle);
    ASSERT_TRUE(found) << "no window titled " << window::kWindowTitle;
    id = *found;
    Settle();
  }
  // Lets the window take its events and draw what changed.
  void Settle(int milliseconds = 30) { host->GetClock().Pause(static_cast<std::uint32_t>(milliseconds)); }

  XDisplay x;
  VideoMemory screen;
  EndChain end;
  std::unique_ptr<window::WindowSession> session;
  std::unique_ptr<Host> host;
  unsigned long id = 0;
};

}  // namespace astrion::xtest
