/*
 * Creates Didired's state on first request, then returns that same object.
 */
#include "process_state.hpp"

namespace didired {

DidiredState& process_state() {
    auto& own = frame::process_state().own;
    if (!own) own = std::make_unique<DidiredState>();
    return static_cast<DidiredState&>(*own);
}

}  // namespace didired
