// Everything the game reaches outside itself. Game code gets one of these and
// never calls the operating system.
#pragma once

#include <type_traits>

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

namespace platform_parts {

// Whether `Source` gives a part of kind `Part`: a part of that kind gives
// itself, a platform its part of that kind, a host (anything with
// GetKeyboard() and GetClock()) its keyboard and its clock.
template <typename Part, typename Source>
constexpr bool kGives = std::is_convertible_v<Source&, Part&> || std::is_same_v<std::remove_const_t<Source>, Platform> ||
                        (std::is_same_v<Part, Keyboard> && requires(Source& source) { source.GetKeyboard(); }) ||
                        (std::is_same_v<Part, Clock> && requires(Source& source) { source.GetClock(); });

template <typename Part, typename Source>
Part& Given(Source& source) {
  if constexpr (std::is_convertible_v<Source&, Part&>) {
    return source;
  } else if constexpr (std::is_same_v<std::remove_const_t<Source>, Platform>) {
    if constexpr (std::is_same_v<Part, VideoMemory>) return source.screen;
    if constexpr (std::is_same_v<Part, Keyboard>) return source.keyboard;
    if constexpr (std::is_same_v<Part, Speaker>) return source.speaker;
    if constexpr (std::is_same_v<Part, Clock>) return source.clock;
    if constexpr (std::is_same_v<Part, Calendar>) return source.calendar;
    if constexpr (std::is_same_v<Part, RandomDigits>) return source.random;
    if constexpr (std::is_same_v<Part, FileSystem>) return source.files;
    if constexpr (std::is_same_v<Part, SerialPorts>) return source.serial;
    if constexpr (std::is_same_v<Part, EndChain>) return source.end;
  } else if constexpr (std::is_same_v<Part, Keyboard>) {
    return source.GetKeyboard();
  } else {
    return source.GetClock();
  }
}

// The part of kind `Part` from the last source that gives one.
template <typename Part, typename... Sources>
Part& Last(Sources&... sources) {
  static_assert((kGives<Part, Sources> || ...), "every part of the platform must be given");
  Part* found = nullptr;
  (
      [&] {
        if constexpr (kGives<Part, Sources>) found = &Given<Part>(sources);
      }(),
      ...);
  return *found;
}

}  // namespace platform_parts

// The platform of the parts given, in any order, each taken from the last
// source that gives its kind: a part itself, a host (its keyboard and clock)
// or a whole platform, so that `PlatformOf(base, clock)` is `base` with
// another clock. A kind that no source gives does not compile.
template <typename... Sources>
Platform PlatformOf(Sources&... sources) {
  using platform_parts::Last;
  return Platform{Last<VideoMemory>(sources...), Last<Keyboard>(sources...), Last<Speaker>(sources...),
                  Last<Clock>(sources...),       Last<Calendar>(sources...), Last<RandomDigits>(sources...),
                  Last<FileSystem>(sources...),  Last<SerialPorts>(sources...), Last<EndChain>(sources...)};
}

}  // namespace astrion
