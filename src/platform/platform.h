// Everything the game reaches outside itself. Game code gets one of these and
// never calls the operating system.
#pragma once

#include "platform/calendar.h"
#include "platform/clock.h"
#include "platform/end_chain.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/serial_port.h"
#include "platform/speaker.h"
#include "platform/video_memory.h"

namespace astrion {

struct Platform {
  VideoMemory& screen;
  Keyboard& keyboard;
  Speaker& speaker;
  Clock& clock;
  Calendar& calendar;
  RandomDigits& random;
  FileSystem& files;
  SerialPorts& serial;
  EndChain& end;
};

}  // namespace astrion
