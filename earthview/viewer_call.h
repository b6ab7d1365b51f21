#pragma once

#include <exception>

#include "earthview/ge_panel.h"

// Runs a call into the viewer, passing its failure on as EGEError.
template <typename F>
auto ViewerCall(F&& call) -> decltype(call()) {
    try {
        return call();
    } catch (const EGEError&) {
        throw;
    } catch (const std::exception& e) {
        throw EGEError(e.what());
    }
}
