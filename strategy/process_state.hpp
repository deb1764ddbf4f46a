// What Didired keeps alive for the whole process, beyond the frame's own:
// its part of the module's one ProcessState (frame/process_state.hpp, which
// states the single-interpreter rule that makes keeping them sound).
#pragma once

#include "../frame/process_state.hpp"
#include "simulation/simd/draw_kernels.hpp"

#include <array>

namespace didired {

// The generator behind random.randint and the methods randint(0, 36) runs
// through, as seen at load; the batched draws are used only while the
// random module still looks the same (spin_sources.cpp).
struct StandardGenerator {
    frame::Ref instance;
    frame::Ref type;
    frame::Ref randint;   // the function of the bound method random.randint
    frame::Ref getstate;  // of the C base type: the 625 words of state
    frame::Ref setstate;
    std::array<frame::Ref, 4> methods;  // the type's randint, randrange, _randbelow, getrandbits
};

struct DidiredState final : frame::ModuleOwnState {
    DidiredState() : draw_kernels(simd::choose_kernels()) {}

    // Empty (no instance) when the random module did not look standard at load.
    StandardGenerator standard_generator;
    // The draw kernels chosen at load (DIDIRED_SIMD may force a set).
    const simd::DrawKernels& draw_kernels;
};

// Didired's part, made at the module's load (or at the first use, should a
// load have failed before it).
DidiredState& process_state();

}  // namespace didired
