#pragma once

namespace mw::signals {

class Observer;

/// Called on the emitting thread before each call of a connection, with its observer; for
/// checks of where callbacks run; it must not throw. Null (the default) calls nothing.
using CallHook = void (*)(const Observer& observer);
/// Installs `hook` for every signal of the process and returns the one it replaces.
CallHook SetCallHook(CallHook hook) noexcept;

}  // namespace mw::signals
