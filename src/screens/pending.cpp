// Temporary: empty definitions until the real ones land. Delete with them.
#include "screens/screens.h"
namespace astrion {
void ShowTitle(Run&) {}
void ShowHelp(Run&) {}
void ShowCredits(Run&) {}
}  // namespace astrion
