// How a run ends, by the names the live run records and the exact odds
// report: "Won" at the goal line, "Lost" when the next bet would pass the
// loss floor and the balance has moved, "Table Limit" when the next unit
// stake is above the table's limit, "Tied" otherwise.
#pragma once

#include <array>

#include "didired_lines.hpp"  // the statement's texts

namespace didired {

enum class RunOutcome { won, lost, table_limit, tied };

// The names as the statement's run sets them (each a whole literal there, so
// its view's data ends with the literal's own terminator).
inline constexpr std::array<const char*, 4> run_outcome_names = {
    lines::texts::outcome::won[0].data(), lines::texts::outcome::lost[0].data(),
    lines::texts::outcome::table_limit[0].data(), lines::texts::outcome::tied[0].data()};

constexpr const char* name_of(RunOutcome outcome) { return run_outcome_names[static_cast<std::size_t>(outcome)]; }

}  // namespace didired
