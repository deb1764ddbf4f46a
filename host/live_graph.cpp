/*
 * Opens the window object and drives it by method name, with positional arguments, handing back
 * what the host returns. The window comes from open_live_graph, and the other functions take it as
 * their first argument.
 */
#include "live_graph.hpp"

namespace host {

using frame::literals::operator""_name;

Ref open_live_graph(Frame& frame, PyObject* title, PyObject* strategy, PyObject* icon, PyObject* initial_balance) {
    Ref module = frame.global("Live_Graph"_name);
    // The locals keep module and class referenced until the constructor call has returned.
    Ref window_class = frame::attribute(module.get(), "LiveGraph"_name);
    return frame::call(window_class.get(), title, strategy, icon, initial_balance);
}

Ref update_graph(PyObject* graph, PyObject* strategy, PyObject* spins, PyObject* balances, PyObject* stake) {
    Ref method = frame::attribute(graph, "update_graph"_name);
    return frame::call(method.get(), strategy, spins, balances, stake);
}

Ref keep_alive(PyObject* graph) {
    Ref method = frame::attribute(graph, "keep_alive"_name);
    return frame::call(method.get());
}

Ref run(PyObject* graph) {
    Ref method = frame::attribute(graph, "run"_name);
    return frame::call(method.get());
}

}  // namespace host
