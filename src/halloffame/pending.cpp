// Temporary: empty definitions until the real ones land. Delete with them.
#include "halloffame/hall_of_fame.h"
namespace astrion {
void LoadHallOfFame(Run&) {}
void SaveHallOfFame(Run&) {}
void RankFinishedGame(Run&) {}
void ShowHallOfFame(Run&) {}
}  // namespace astrion
