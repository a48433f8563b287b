#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>

class QWidget;

namespace mw::gui {

/// Held on the GUI thread while a worker thread reads and changes the model, for the whole
/// run of the progress dialog. Meanwhile the GUI's model callbacks and the work that reads
/// the model (auto-save, view refresh) wait, and no window paints except the running dialog
/// and the dialogs under it, so the worker is the only one touching the model. The last
/// release runs what waited, in order, repaints every window once and emits Released.
/// Guards nest; construct and destroy them on the GUI thread.
class ModelWorkGuard {
public:
    /// `liveDialog` and the dialogs it stands over keep painting; they must not read the model.
    explicit ModelWorkGuard(const QWidget* liveDialog);
    ModelWorkGuard(const ModelWorkGuard&) = delete;
    ModelWorkGuard& operator=(const ModelWorkGuard&) = delete;
    ~ModelWorkGuard();

    /// Any thread.
    static bool IsHeld() noexcept;
};

/// Emits Released after the last guard's release, on the GUI thread, when the held work has
/// run: the one refresh after a run connects here.
class ModelWorkNotifier : public QObject {
    Q_OBJECT

public:
    static ModelWorkNotifier& Instance();

Q_SIGNALS:
    void Released();

private:
    ModelWorkNotifier() = default;
};

/// Runs `work` at once on the GUI thread while no guard is held; otherwise it waits on the
/// GUI thread until the last guard's release (called from another thread without a guard,
/// it is queued to the GUI thread). Work whose `context` is destroyed first is dropped.
/// Any thread.
void RunWhenModelFree(const QObject* context, std::function<void()> work);
/// True on the GUI thread while no guard is held: a model callback may run at once.
bool CanRunModelCallbackNow() noexcept;
/// Tells the recorder that the callback running on this thread routes itself through
/// RunWhenModelFree.
void MarkModelCallbackGuarded() noexcept;

/// Wraps the callback of a model signal connected by the GUI: it runs at once when it may,
/// otherwise with copies of the arguments through RunWhenModelFree.
template <class Function>
auto ModelCallback(const QObject* context, Function function)
{
    return [context, function = std::move(function)](const auto&... args) {
        MarkModelCallbackGuarded();
        if (CanRunModelCallbackNow()) {
            function(args...);
            return;
        }
        RunWhenModelFree(context, [function, ... copies = args] { function(copies...); });
    };
}

/// Records the GUI's model callbacks (those of observers in mw::gui) that run off the GUI
/// thread without routing themselves through RunWhenModelFree, for the life of the object.
/// For tests; one at a time.
class ModelCallbackRecorder {
public:
    ModelCallbackRecorder();
    ModelCallbackRecorder(const ModelCallbackRecorder&) = delete;
    ModelCallbackRecorder& operator=(const ModelCallbackRecorder&) = delete;
    ~ModelCallbackRecorder();

    /// The observers' class names, in the order their callbacks ran. Any thread.
    std::vector<std::string> GetOffThreadCallbacks() const;
};

}  // namespace mw::gui
