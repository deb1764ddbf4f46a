#include "arguments.hpp"

#include <algorithm>

namespace frame {
namespace {

[[noreturn]] void count_error(const char* function, Py_ssize_t expected, Py_ssize_t given) {
    raise(PyExc_TypeError, "%.200s() takes %.8s %zd positional argument%.1s (%zd given)", function, "exactly",
          expected, expected == 1 ? "" : "s", given);
}

// Whether the keyword `name` spells the parameter `parameter`.
bool names(PyObject* name, const char* parameter) {
    return PyUnicode_Check(name) && PyUnicode_CompareWithASCIIString(name, parameter) == 0;
}

}  // namespace

void bind_arguments(const char* function, std::span<const char* const> parameters, PyObject* const* args,
                    size_t nargsf, PyObject* kwnames, PyObject** bound) {
    const auto count = static_cast<Py_ssize_t>(parameters.size());
    const Py_ssize_t positional = PyVectorcall_NARGS(nargsf);
    const Py_ssize_t keywords = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;

    if (positional > count) count_error(function, count, positional);
    for (Py_ssize_t i = 0; i < positional; ++i) bound[i] = args[i];
    if (keywords == 0) {
        if (positional < count) count_error(function, count, positional);
        return;
    }

    // Parameters not filled by position, in order, from the keywords; the
    // first one missing is reported with the number of parameters before it.
    // Each keyword fills at most one parameter: `filled_by` records which,
    // for any number of keywords.
    if (parameters.size() > most_parameters) raise(PyExc_SystemError, "%.200s() has too many parameters", function);
    Py_ssize_t filled_by[most_parameters];
    std::fill_n(filled_by, most_parameters, Py_ssize_t{-1});
    const auto used = [&](Py_ssize_t k) {
        for (Py_ssize_t i = positional; i < count; ++i)
            if (filled_by[i] == k) return true;
        return false;
    };
    for (Py_ssize_t i = positional; i < count; ++i) {
        for (Py_ssize_t k = 0; k < keywords; ++k) {
            if (names(PyTuple_GET_ITEM(kwnames, k), parameters[static_cast<size_t>(i)]) && !used(k)) {
                filled_by[i] = k;
                break;
            }
        }
        if (filled_by[i] < 0) count_error(function, count, i);
        bound[i] = args[positional + filled_by[i]];
    }

    // Keywords left over: each is a fault of the call.
    for (Py_ssize_t k = 0; k < keywords; ++k) {
        if (used(k)) continue;
        PyObject* name = PyTuple_GET_ITEM(kwnames, k);
        if (!PyUnicode_Check(name)) raise(PyExc_TypeError, "%.200s() keywords must be strings", function);
        for (Py_ssize_t i = 0; i < positional; ++i) {
            if (names(name, parameters[static_cast<size_t>(i)]))
                raise(PyExc_TypeError, "%s() got multiple values for keyword argument '%U'", function, name);
        }
        raise(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", function, name);
    }
}

}  // namespace frame
