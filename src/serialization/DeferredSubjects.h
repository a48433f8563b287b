#pragma once

namespace mw::serialization {

class StateObject;

/// Holds back, while it lives, the following of subjects anew that every property change
/// of one object runs; when the scope ends the object follows its subjects once, if a
/// change was held back. For a run of changes to an object that a reader fills in, while
/// none of the objects it refers to changes or goes. Scopes belong to the thread that makes
/// them and end in the reverse order of their making; only the innermost one holds back,
/// so a change of the object of an outer scope follows at once meanwhile. Does not take
/// ownership: the object outlives the scope.
class DeferredSubjects {
public:
    /// A scope on the object of the innermost scope is refused.
    explicit DeferredSubjects(StateObject& object);
    DeferredSubjects(const DeferredSubjects&) = delete;
    DeferredSubjects& operator=(const DeferredSubjects&) = delete;
    /// End, with a failure logged (a destructor cannot pass it on).
    ~DeferredSubjects();

    /// Has the object follow its subjects as the last held-back change would have, and
    /// ends the scope; only the first call does anything.
    void End();

private:
    StateObject* m_object;
    StateObject* m_outerObject;
    bool m_outerHeldBack;
    bool m_ended = false;
};

namespace detail {
/// True when a change of `owner` is to leave its subjects to the end of its scope; notes
/// that one was held back.
bool HoldBackSubjects(const StateObject& owner) noexcept;
}  // namespace detail

}  // namespace mw::serialization
