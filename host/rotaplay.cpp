#include "rotaplay.hpp"

namespace host {
namespace {

template <class... Args>
Ref call_service(Frame& frame, const char* service, Args... args) {
    Ref rotaplay = frame.global("Rotaplay");
    Ref function = frame::attribute(rotaplay.get(), service);
    return frame::call(function.get(), args...);
}

}  // namespace

Ref get_base_units(Frame& frame, PyObject* casino, PyObject* table, PyObject* currency) {
    return call_service(frame, "get_base_units", casino, table, currency);
}

}  // namespace host
