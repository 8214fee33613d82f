#include "halloffame/ranking.h"

#include "halloffame/hall_of_fame.h"
#include "run/cube_state.h"

namespace astrion {

namespace {

void AppendTwoDigits(ShortString& text, int value) {
  if (value >= 0 && value < 10) text.Append(std::string_view("0"));
  text.Append(std::string_view(std::to_string(value)));
}

// A result that a game can produce: every ship found took a move of its own,
// no game has more moves than cells, and progress is a percentage. The peer's
// figures come from outside and may be anything.
bool PossibleResult(std::int32_t moves, std::int32_t progress, std::int32_t shipsFound) {
  return moves >= shipsFound && moves <= kCellCount && progress >= 0 && progress <= 100;
}

}  // namespace

ShortString HofDateText(const Date& date) {
  ShortString text;
  AppendTwoDigits(text, date.day);
  text.Append(std::string_view("."));
  AppendTwoDigits(text, date.month);
  text.Append(std::string_view("."));
  const std::string year = std::to_string(date.year);
  for (std::size_t width = year.size(); width < 4; ++width) text.Append(std::string_view(" "));
  text.Append(std::string_view(year));
  return text;
}

ShortString HofNameForTable(const ShortString& name) {
  ShortString clean = name;
  for (std::size_t i = 0; i < clean.Length(); ++i) {
    const std::uint8_t byte = clean[i];
    if (byte == 13 || byte == 10 || byte == 26) clean.Set(i, ' ');
  }
  return clean;
}

void RankFinishedGame(Run& run) {
  const GameCounters& counters = run.counters;
  const std::int16_t shipCount = run.cube.ShipCount;
  if (counters.PeerShipsFound != shipCount && counters.MyShipsFound != shipCount) return;
  const bool peerWon = counters.PeerShipsFound == shipCount;
  const ShortString name = HofNameForTable(peerWon ? run.flow.PeerName : run.flow.PlayerName);
  const std::int32_t moves = peerWon ? counters.PeerMoves : counters.MyMoves;
  const std::int32_t progress = peerWon ? counters.PeerProgress : counters.MyProgress;
  // Judged on the figures as the peer sent them: 65551 ships found or 65552
  // moves look like 15 and 16 once cut to 16 bits.
  const ReceivedFigures& sent = counters.peerAsReceived;
  if (peerWon && (sent.shipsFound != shipCount || !PossibleResult(sent.moves, sent.progress, sent.shipsFound))) {
    return;
  }

  auto& table = run.hof.HallOfFame;
  // Entry i of the walk is table[i - 1]. In a table out of order the result
  // can go in at more than one place; each insertion is saved at once.
  for (int i = kHofEntries; i >= 1; --i) {
    const auto at = static_cast<std::size_t>(i - 1);
    const bool worseHere = std::int32_t{table[at].HofMoves} > moves;
    const bool notWorseAbove = i == 1 || std::int32_t{table[at - 1].HofMoves} <= moves;
    if (!worseHere || !notWorseAbove) continue;
    for (std::size_t j = kHofEntries - 1; j > at; --j) table[j] = table[j - 1];
    table[at].HofName = name;
    table[at].HofMoves = static_cast<std::int16_t>(static_cast<std::uint16_t>(moves));
    table[at].HofProgress = static_cast<std::int16_t>(static_cast<std::uint16_t>(progress));
    table[at].HofDate = HofDateText(run.platform.calendar.Today());
    SaveHallOfFame(run);
    run.hof.HofHighlight = static_cast<std::int16_t>(i);
  }
}

}  // namespace astrion
