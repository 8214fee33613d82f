// The help (F6) and credits (F7) screens.
#include "screens/credits_text.h"
#include "screens/help_text.h"
#include "screens/screens.h"
#include "screens/typed_screen.h"

namespace astrion {

void ShowHelp(Run& run) { TypeScreen(run, kHelpLines, run.flow.HelpFirstTime); }

void ShowCredits(Run& run) { TypeScreen(run, kCreditsLines, run.flow.CreditsFirstTime); }

}  // namespace astrion
