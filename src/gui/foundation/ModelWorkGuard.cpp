/*
 * Keeps GUI callbacks and paints away from the model while a worker thread uses it, and catches up
 * afterwards. A depth count on the GUI thread decides when the state turns held and free; the flag
 * and the queue of waiting work sit under one mutex, because other threads add to that queue. The
 * first guard installs the paint filter, and the last release removes it, clears the flag, runs
 * the queue, repaints and emits the signal, in that order. Apart from this, a recorder notes
 * through the signal call hook which GUI observers run off the GUI thread, and callbacks that
 * route themselves strike their own entry.
 */
#include "gui/foundation/ModelWorkGuard.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <typeinfo>

#include <boost/core/demangle.hpp>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "gui/foundation/Global.h"
#include "signals/CallHook.h"
#include "signals/Signal.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

// A null `context` alone is ambiguous: either none was given or it has been destroyed.
// `hasContext` keeps the two apart, so that work without a context still runs and work whose
// context died is dropped.
struct HeldWork {
    QPointer<const QObject> context;
    bool hasContext;
    std::function<void()> work;
};

/// Swallows the paint events of every window but the live ones while a guard is held:
/// views paint from the model, which the worker is changing.
class PaintGate : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !object->isWidgetType()) {
            return false;
        }
        // Compared by top-level window, so every child widget of a live dialog paints as well.
        const QWidget* window = static_cast<QWidget*>(object)->window();
        for (const QPointer<const QWidget>& live : liveWindows) {
            if (live == window) {
                return false;
            }
        }
        // True ends the event here: the paint is lost, not postponed, which is why the last
        // release has to ask for new ones.
        return true;
    }

    std::vector<QPointer<const QWidget>> liveWindows;
};

struct GuardState {
    std::mutex mutex;
    /// Written under the mutex; read without it by IsHeld.
    std::atomic<bool> held{false};
    // Under the mutex, in the order the work arrived.
    std::vector<HeldWork> work;
    /// GUI thread only.
    int depth = 0;
    PaintGate* gate = nullptr;
};

GuardState& State()
{
    static GuardState state;
    return state;
}

void RunHeld(HeldWork& held)
{
    if (!held.hasContext || held.context) {
        held.work();
    }
}

struct RecorderState {
    struct Entry {
        std::string name;
        bool guarded = false;
    };
    std::mutex mutex;
    std::vector<Entry> entries;
    /// Counts the recorders, so that a thread's last entry of an earlier one is not taken.
    std::size_t generation = 0;
};

RecorderState& Recorder()
{
    static RecorderState recorder;
    return recorder;
}

/// The entry this thread recorded last, and the recorder generation it belongs to.
thread_local std::size_t t_lastEntry = 0;
thread_local std::size_t t_lastGeneration = 0;
std::atomic<bool> g_recording{false};

// Relies on running on the callback's own thread before the callback, so that
// MarkModelCallbackGuarded finds the entry made here.
void RecordCall(const signals::Observer& observer)
{
    // Cleared before the early returns, or a callback that is not recorded would mark the entry of
    // an earlier one.
    t_lastEntry = 0;
    if (IsGuiThread()) {
        return;
    }
    std::string name = boost::core::demangle(typeid(observer).name());
    if (name.rfind("mw::gui::", 0) != 0) {
        return;
    }
    RecorderState& recorder = Recorder();
    std::lock_guard lock(recorder.mutex);
    recorder.entries.push_back({std::move(name)});
    // The position counted from 1, since 0 means no entry: the first callback recorded gets 1 and
    // is later marked as entries[0].
    t_lastEntry = recorder.entries.size();
    t_lastGeneration = recorder.generation;
}

}  // namespace

ModelWorkGuard::ModelWorkGuard(const QWidget* liveDialog)
{
    ASSERT(IsGuiThread());
    GuardState& state = State();
    // Nested guards only raise the depth and add their dialogs to the gate of the outermost one.
    if (state.depth++ == 0) {
        state.gate = new PaintGate;
        qApp->installEventFilter(state.gate);
        std::lock_guard lock(state.mutex);
        state.held = true;
    }
    // The live dialog and the dialogs it stands over show no model data while painting.
    for (const QWidget* widget = liveDialog; widget; widget = widget->parentWidget()) {
        widget = widget->window();
        if (widget == liveDialog->window() || qobject_cast<const QDialog*>(widget)) {
            state.gate->liveWindows.emplace_back(widget);
        }
    }
}

ModelWorkGuard::~ModelWorkGuard()
{
    GuardState& state = State();
    if (--state.depth > 0) {
        return;
    }
    delete std::exchange(state.gate, nullptr);
    std::vector<HeldWork> work;
    {
        // Flag and queue change under one lock: work from another thread either lands in the queue
        // taken here or sees the flag cleared. The callbacks then run without the lock, so they
        // may call RunWhenModelFree themselves.
        std::lock_guard lock(state.mutex);
        state.held = false;
        work.swap(state.work);
    }
    // Errors of the held callbacks are the callbacks' own; one must not stop the others.
    for (HeldWork& held : work) {
        try {
            RunHeld(held);
        } catch (const std::exception& error) {
            MW_LOG(utils::Severity::Error) << "Model callback after a worker's run failed: " << error.what();
        }
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->update();
    }
    Q_EMIT ModelWorkNotifier::Instance().Released();
}

bool ModelWorkGuard::IsHeld() noexcept
{
    return State().held.load();
}

ModelWorkNotifier& ModelWorkNotifier::Instance()
{
    static ModelWorkNotifier notifier;
    return notifier;
}

void RunWhenModelFree(const QObject* context, std::function<void()> work)
{
    if (CanRunModelCallbackNow()) {
        work();
        return;
    }
    GuardState& state = State();
    HeldWork held{context, context != nullptr, std::move(work)};
    {
        // The flag is tested again under the lock, because the guard may have been released since
        // the first test; work added after that would wait for the next run.
        std::lock_guard lock(state.mutex);
        if (state.held) {
            state.work.push_back(std::move(held));
            return;
        }
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        return;
    }
    // Another thread's callback without a run: the GUI thread takes it, guarded again there.
    QMetaObject::invokeMethod(
        application,
        [held = std::move(held)]() mutable {
            if (!held.hasContext || held.context) {
                RunWhenModelFree(held.context.data(), std::move(held.work));
            }
        },
        Qt::QueuedConnection);
}

bool CanRunModelCallbackNow() noexcept
{
    return !ModelWorkGuard::IsHeld() && IsGuiThread();
}

void MarkModelCallbackGuarded() noexcept
{
    // Ends here without taking the lock when nothing is recorded, as every wrapped model callback
    // passes through.
    if (!g_recording.load(std::memory_order_relaxed) || t_lastEntry == 0) {
        return;
    }
    RecorderState& recorder = Recorder();
    std::lock_guard lock(recorder.mutex);
    // A thread may still hold position 3 from an earlier recorder; the generation keeps it from
    // marking entry 3 of the present one.
    if (t_lastGeneration == recorder.generation && t_lastEntry <= recorder.entries.size()) {
        recorder.entries[t_lastEntry - 1].guarded = true;
    }
    t_lastEntry = 0;
}

ModelCallbackRecorder::ModelCallbackRecorder()
{
    RecorderState& recorder = Recorder();
    {
        std::lock_guard lock(recorder.mutex);
        recorder.entries.clear();
        // Moves on with the clearing, which makes the positions remembered by other threads
        // invalid.
        ++recorder.generation;
    }
    g_recording = true;
    signals::SetCallHook(&RecordCall);
}

ModelCallbackRecorder::~ModelCallbackRecorder()
{
    signals::SetCallHook(nullptr);
    g_recording = false;
}

std::vector<std::string> ModelCallbackRecorder::GetOffThreadCallbacks() const
{
    RecorderState& recorder = Recorder();
    std::lock_guard lock(recorder.mutex);
    std::vector<std::string> names;
    for (const RecorderState::Entry& entry : recorder.entries) {
        if (!entry.guarded) {
            names.push_back(entry.name);
        }
    }
    return names;
}

}  // namespace mw::gui
