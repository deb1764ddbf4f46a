// The search's rule for a chip value: it is estimated only when
// base_unit <= goal, base_unit <= initial_balance and base_unit <= max_loss,
// tested in this order with Python's <= and truth, the first that fails
// deciding (the others are not tested).
#pragma once

#include "../frame/ref.hpp"

#include <array>
#include <optional>

namespace didired {

enum class Setting { goal, initial_balance, max_loss };

// The settings in the order the rule tests them, with their parameter names.
struct SettingName {
    Setting setting;
    const char* name;
};
inline constexpr std::array<SettingName, 3> eligibility_order = {{
    {Setting::goal, "goal"},
    {Setting::initial_balance, "initial_balance"},
    {Setting::max_loss, "max_loss"},
}};

struct EligibilitySettings {
    PyObject* initial_balance;
    PyObject* goal;
    PyObject* max_loss;
    PyObject* of(Setting s) const {
        return s == Setting::goal ? goal : s == Setting::initial_balance ? initial_balance : max_loss;
    }
};

// The first setting the base unit exceeds, in the rule's order, or nothing
// when it is eligible. Errors of the comparisons propagate (PyError).
inline std::optional<SettingName> first_exceeded(PyObject* base_unit, const EligibilitySettings& settings) {
    for (const SettingName& tested : eligibility_order)
        if (!frame::compare(base_unit, settings.of(tested.setting), Py_LE)) return tested;
    return std::nullopt;
}

inline bool eligible(PyObject* base_unit, const EligibilitySettings& settings) {
    return !first_exceeded(base_unit, settings);
}

}  // namespace didired
