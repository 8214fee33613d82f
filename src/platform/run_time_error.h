// The run-time error report that ends the program after a failed file
// operation, with the DOS error number as the exit code.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace astrion {

// "Runtime error 2: ..." naming the number, its meaning and the file.
std::string RunTimeErrorLine(int errorNumber, std::string_view fileName);

// Writes the report on the screen, then ends the program through the end
// procedures; the same line goes to stderr once the terminal is restored.
[[noreturn]] void RunTimeError(Platform& platform, int errorNumber, std::string_view fileName);

}  // namespace astrion
