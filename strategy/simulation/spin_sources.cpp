/*
 * Settles whether the shared generator is still the one recorded at load, moves its state between
 * the interpreter and C++, and classifies results drawn through Python. The recorded methods
 * decide whether a state may be taken at all; if not, the caller gets nothing and draws through
 * `call_randint`. While a `BatchedSpins` holds the state, `held_` marks that it owes it back, and
 * `finish`, a signal check or the destructor pays that debt. Recording must come first, since
 * without a recorded instance no generator counts as standard.
 */
#include "spin_sources.hpp"

#include "../process_state.hpp"

#include <array>

namespace didired {

using frame::literals::operator""_name;

namespace {

using frame::Ref;

// The methods that randint(0, 36) runs through, in the order of StandardGenerator::methods.
std::array<const frame::Name*, 4> method_names() {
    return {&"randint"_name, &"randrange"_name, &"_randbelow"_name, &"getrandbits"_name};
}

const StandardGenerator& standard() { return process_state().standard_generator; }

// The bound method must join the recorded instance to the recorded function, and every method
// randint goes through must be unchanged too, since replacing just `getrandbits` would already
// change the draws.
bool is_standard(PyObject* randint) {
    const StandardGenerator& seen = standard();
    if (!seen.instance || !PyMethod_Check(randint)) return false;
    if (PyMethod_GET_SELF(randint) != seen.instance.get() || PyMethod_GET_FUNCTION(randint) != seen.randint.get())
        return false;
    // Python code can assign an instance's `__class__`, so the type is compared as well as the
    // instance.
    if (Py_TYPE(seen.instance.get()) != reinterpret_cast<PyTypeObject*>(seen.type.get())) return false;
    Ref instance_dict = Ref::steal(PyObject_GenericGetDict(seen.instance.get(), nullptr));
    const auto names = method_names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        Ref method = frame::attribute(seen.type.get(), *names[i]);
        if (method.get() != seen.methods[i].get()) return false;
        // A name set on the instance hides the class's method, and a look at the type alone would
        // miss it.
        if (frame::check(PyDict_Contains(instance_dict.get(), names[i]->get())) == 1) return false;
    }
    return true;
}

}  // namespace

void remember_standard_generator(PyObject* random_module) {
    Ref instance = frame::attribute(random_module, "_inst"_name);
    Ref type = Ref::borrow(reinterpret_cast<PyObject*>(Py_TYPE(instance.get())));
    Ref randint = frame::attribute(random_module, "randint"_name);
    // Returning here leaves the record as it was; if there was none, `is_standard` answers false
    // and spins are called.
    if (!PyMethod_Check(randint.get()) || PyMethod_GET_SELF(randint.get()) != instance.get()) return;
    Ref base_module = Ref::steal(PyImport_ImportModule("_random"));
    Ref base = frame::attribute(base_module.get(), "Random"_name);
    if (!PyType_IsSubtype(reinterpret_cast<PyTypeObject*>(type.get()), reinterpret_cast<PyTypeObject*>(base.get())))
        return;
    StandardGenerator seen;
    const auto names = method_names();
    for (std::size_t i = 0; i < names.size(); ++i) seen.methods[i] = frame::attribute(type.get(), *names[i]);
    // The base class's own getstate and setstate deal in the bare words and index, where
    // `random.Random` wraps them in a tuple with its version and Gaussian value.
    seen.getstate = frame::attribute(base.get(), "getstate"_name);
    seen.setstate = frame::attribute(base.get(), "setstate"_name);
    seen.randint = Ref::borrow(PyMethod_GET_FUNCTION(randint.get()));
    seen.type = std::move(type);
    seen.instance = std::move(instance);
    // Stored only once complete, so a lookup that throws above leaves no half-filled record.
    process_state().standard_generator = std::move(seen);
}

namespace shared_generator {

std::optional<GeneratorState> take(frame::Frame& frame) {
    // A `random` or randint that cannot be found is not the standard one.
    // The called source looks them up again at the first draw, and fails
    // there, at the draw's line, as the statement does (and not at all when
    // no run draws).
    Ref randint;
    // Leaving by `nullopt` drops the error, so only ordinary exceptions may be swallowed here.
    try {
        Ref random_module = frame.global("random"_name);
        randint = frame::attribute(random_module.get(), "randint"_name);
    } catch (frame::PyError& error) {
        if (!PyErr_GivenExceptionMatches(error.exception(), PyExc_Exception)) throw;  // Ctrl-C and exits
        return std::nullopt;
    }
    if (!is_standard(randint.get())) return std::nullopt;

    Ref state = frame::call(standard().getstate.get(), standard().instance.get());
    if (!PyTuple_Check(state.get()) || PyTuple_GET_SIZE(state.get()) != mt_state_words + 1) return std::nullopt;
    GeneratorState taken;
    for (int i = 0; i <= mt_state_words; ++i) {
        unsigned long value = PyLong_AsUnsignedLong(PyTuple_GET_ITEM(state.get(), i));
        // The all-ones value is also the error return, so only a pending exception tells the two
        // apart.
        if (value == static_cast<unsigned long>(-1) && PyErr_Occurred()) frame::throw_error();
        if (i == mt_state_words) {
            // The last item is the index of the next word; `mt_state_words` itself is allowed and
            // means that the block is used up.
            if (value > mt_state_words) return std::nullopt;
            taken.index = static_cast<int>(value);
        } else {
            if (value > 0xffffffffUL) return std::nullopt;
            taken.words[static_cast<size_t>(i)] = static_cast<std::uint32_t>(value);
        }
    }
    return taken;
}

// Passes setstate the same shape that `take` reads: the words in order, then the index.
void give_back(const GeneratorState& state) {
    Ref tuple = Ref::steal(PyTuple_New(mt_state_words + 1));
    for (int i = 0; i < mt_state_words; ++i)
        PyTuple_SET_ITEM(tuple.get(), i,
                         Ref::steal(PyLong_FromUnsignedLong(state.words[static_cast<size_t>(i)])).release());
    PyTuple_SET_ITEM(tuple.get(), mt_state_words, frame::integer(state.index).release());
    frame::call(standard().setstate.get(), standard().instance.get(), tuple.get());
}

std::optional<GeneratorState> answer_signals(frame::Frame& frame, const GeneratorState& state, bool& held) {
    give_back(state);
    // Cleared after the hand-back and before the handlers: if the hand-back throws, the owner
    // still owes the state, but if a handler throws, the destructor must not overwrite draws the
    // handler made.
    held = false;
    frame::check(PyErr_CheckSignals());
    return take(frame);
}

}  // namespace shared_generator

// `line` moves on before each step that may raise, so a traceback names the statement that failed.
// The names are looked up afresh on every call, so a replacement takes effect at the next spin.
Outcome call_randint(frame::Frame& frame, int& line) {
    line = simulator_lines::draw;
    Ref random_module = frame.global("random"_name);
    Ref randint = frame::attribute(random_module.get(), "randint"_name);
    Ref lowest = frame::integer(0);
    Ref highest = frame::integer(wheel_size - 1);
    Ref result = frame::call(randint.get(), lowest.get(), highest.get());

    // `result in [...]`: each number compared with the result, in order.
    auto among = [&](auto const& numbers) {
        for (int n : numbers) {
            Ref number = frame::integer(n);
            if (frame::check(PyObject_RichCompareBool(number.get(), result.get(), Py_EQ)) == 1) return true;
        }
        return false;
    };
    line = simulator_lines::number_test;
    // The numbers are tested first, so a result found in both lists counts as a number hit.
    if (among(straight_up_numbers)) return Outcome::number_hit;
    line = simulator_lines::six_line_test;
    if (among(six_line_numbers)) return Outcome::six_line_hit;
    return Outcome::miss;
}

std::optional<BatchedSpins> BatchedSpins::for_module_random(frame::Frame& frame, int draws_per_clock_read) {
    auto state = shared_generator::take(frame);
    if (!state) return std::nullopt;
    return BatchedSpins(frame, *state, draws_per_clock_read);
}

BatchedSpins::BatchedSpins(frame::Frame& frame, const GeneratorState& state, int draws_per_clock_read)
    : frame_(&frame), generator_(std::in_place, state), deadline_(draws_per_clock_read) {}

// Takes over the duty to hand the state back: with `held_` cleared in `other`, its destructor does
// nothing and the state is not written twice.
BatchedSpins::BatchedSpins(BatchedSpins&& other) noexcept
    : frame_(other.frame_),
      generator_(std::move(other.generator_)),
      deadline_(other.deadline_),
      held_(std::exchange(other.held_, false)),
      called_(other.called_) {}

BatchedSpins::~BatchedSpins() {
    // Nothing is owed after `finish` or a hand-back for signals, and without the interpreter no
    // Python call may be made.
    if (!held_ || !frame::holds_interpreter()) return;
    // The run failed: the error in flight is held by its PyError, so the
    // state can still be handed back; a failure of that is reported aside.
    try {
        shared_generator::give_back(generator_->state());
    } catch (frame::PyError& error) {
        // A destructor must not throw, so the error is reported as unraisable instead.
        error.restore();
        PyErr_WriteUnraisable(standard().instance.get());
    }
}

void BatchedSpins::finish() {
    if (!held_) return;
    // Cleared first, so that a hand-back that throws is not tried again by the destructor.
    held_ = false;
    shared_generator::give_back(generator_->state());
}

void BatchedSpins::check_signals() {
    // Once spins are called the interpreter has the state, so there is nothing to give back or
    // take.
    if (!held_) {
        CalledSpins::poll();
        return;
    }
    auto state = shared_generator::answer_signals(*frame_, generator_->state(), held_);
    if (!state) {
        // From here on `next` calls randint for every spin, and this object never takes the state
        // again.
        called_ = true;
        return;
    }
    // The handlers may have drawn or reseeded, so the generator is rebuilt from the state just
    // taken, and from here it is owed back again.
    generator_.emplace(*state);
    held_ = true;
}

}  // namespace didired
