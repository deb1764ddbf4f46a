// The strategy's calls to the host's statistics window: the class LiveGraph
// of the host module Live_Graph (found in Didired's namespace at the call)
// and the window's methods.
#pragma once

#include "../frame/operation.hpp"

namespace host {

using frame::Frame;
using frame::Ref;

// Live_Graph.LiveGraph(title, strategy, icon, initial_balance)
Ref open_live_graph(Frame& frame, PyObject* title, PyObject* strategy, PyObject* icon, PyObject* initial_balance);
// graph.update_graph(strategy, spins, balances, stake)
Ref update_graph(PyObject* graph, PyObject* strategy, PyObject* spins, PyObject* balances, PyObject* stake);
// graph.keep_alive()
Ref keep_alive(PyObject* graph);
// graph.run(): the window's own loop, until the user closes it
Ref run(PyObject* graph);

}  // namespace host
