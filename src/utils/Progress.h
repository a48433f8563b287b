#pragma once

#include <cstddef>

namespace mw::utils {

/// Receives the combined fraction of the running operations. Registered for its lifetime.
/// Reports come on the thread that advances, so OnReport must accept any thread and must
/// not wait for a thread that registers or unregisters observers.
class ProgressObserver {
public:
    /// Registers at once: fine while no other thread reports, as for a dialog built before its worker starts.
    ProgressObserver();
    ProgressObserver(const ProgressObserver&) = delete;
    ProgressObserver& operator=(const ProgressObserver&) = delete;
    virtual ~ProgressObserver();

    virtual void OnReport(double fraction) = 0;
    /// True while the operation works on a step that reports nothing until it ends (a bar
    /// then shows that it is busy), false once it reports again. Any thread, as OnReport.
    virtual void OnBusy(bool busy) { (void)busy; }

protected:
    struct DeferRegistration {};
    /// Registers nothing; the derived constructor calls Register() when its members are built,
    /// so that a report from another thread never reaches a half-built observer.
    explicit ProgressObserver(DeferRegistration);

    void Register();
    /// Stops the reports; when this returns, no report is in progress on this observer.
    /// A derived class that other threads report to calls it first in its destructor,
    /// while its members still live. Calling it twice is harmless.
    void Unregister();
};

/// Tells every observer that the operation is busy with a step that reports nothing until it
/// ends (true), or that it reports again (false).
void ReportBusy(bool busy);

/// Opens one progress level of `total` steps on the calling thread for its lifetime.
/// Each thread has its own level stack, so scopes must end on the thread that opened them.
class ProgressScope {
public:
    explicit ProgressScope(std::size_t total);
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    /// Completes the level, reports and closes it.
    ~ProgressScope();

    /// Advances the innermost level and reports.
    void Advance(std::size_t steps = 1);
};

}  // namespace mw::utils
