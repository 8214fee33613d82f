// Temporary: empty definitions until the real ones land. Delete with them.
#include "flow/key_reader.h"
#include "flow/program.h"
namespace astrion {
void ReadKeyRelease(Run&, ScanCode& key) { key = 0; }
void SaveLockBits(Run&) {}
void ClearLockBits(Run&, std::uint8_t) {}
void SetLockBits(Run&, std::uint8_t) {}
void WaitForEscape(Run&) {}
ProgramEnd RunProgram(Platform&) { return {}; }
}  // namespace astrion
