// Entering a won game into the table.
#pragma once

#include "platform/calendar.h"
#include "platform/short_string.h"

namespace astrion {

// day.month.year: "07.05.2026"; the year right-aligned in 4 characters.
ShortString HofDateText(const Date& date);

// The name as it goes into the table: bytes 13, 10 and 26 would break the
// file's lines, so they become blanks.
ShortString HofNameForTable(const ShortString& name);

}  // namespace astrion
