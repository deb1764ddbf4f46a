// How a run ends, by the names the live run records and the exact odds
// report: "Won" at the goal line, "Lost" when the next bet would pass the
// loss floor and the balance has moved, "Table Limit" when the next unit
// stake is above the table's limit, "Tied" otherwise.
#pragma once

#include <array>

namespace didired {

enum class RunOutcome { won, lost, table_limit, tied };

inline constexpr std::array<const char*, 4> run_outcome_names = {"Won", "Lost", "Table Limit", "Tied"};

constexpr const char* name_of(RunOutcome outcome) { return run_outcome_names[static_cast<std::size_t>(outcome)]; }

}  // namespace didired
