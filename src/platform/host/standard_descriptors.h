// Standard input, output and error as the program finds them at its start.
#pragma once

namespace astrion {

// Opens /dev/null for each of descriptors 0, 1 and 2 that is not open, so
// that no file the program opens later takes one of their numbers.
void OpenMissingStandardDescriptors();

}  // namespace astrion
