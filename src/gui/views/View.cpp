/*
 * Gives the application's views their common behaviour: a selection and a clipboard of domain
 * objects, edit and font commands, the state of the shared actions, and refreshing. Selection and
 * clipboard hold plain pointers together with object ids, and reading them through GetSelection or
 * GetClipboard first drops objects that were destroyed. A refresh runs Update, then UpdateContents
 * or UpdateChanged, then FinishUpdate; Update has to come first because it revalidates both sets
 * and starts the wait cursor that FinishUpdate ends. A hidden view merges incoming changes and
 * builds them when it is shown. Commands change objects inside a transaction and take their
 * dialogs from one shared set of callbacks.
 */
#include "gui/views/View.h"

#include <algorithm>
#include <cmath>
#include <any>
#include <map>
#include <optional>
#include <set>
#include <ostream>
#include <stdexcept>

#include <boost/uuid/uuid_io.hpp>

#include <QAction>
#include <QBrush>
#include <QColor>
#include <QTextCharFormat>
#include <QLocale>
#include <QStringList>
#include <QCloseEvent>
#include <QShowEvent>
#include <QTimer>

#include "domain/core/DynamicType.h"
#include "domain/core/Object.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskSplit.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/MainWindowServices.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/foundation/WaitCursor.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/services/Help.h"
#include "gui/views/FontCommands.h"
#include "gui/views/ViewDialogs.h"
#include "presentation/graphics/TextBox.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/Color.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

// The context common to all views; OnActivated adds it beside the view's own name, and
// OnDeactivated removes both.
const QString kViewContext = QStringLiteral("View");

std::string ToStd(const QString& text)
{
    return text.toStdString();
}

}  // namespace

// One set of dialog callbacks for the whole process, created at the first call. The commands below
// test a callback before calling it, so one that was not installed makes the command do nothing.
ViewDialogs& GetViewDialogs()
{
    static ViewDialogs dialogs;
    return dialogs;
}

View::View(const ViewIdType& id, QWidget* parent) : QFrame(parent), m_id(id)
{
    SetHelpTopic(*this, ClassIdTranslator::GetInstance().GetHelpTopic(id));
    // Throws when the id belongs neither to a known class nor to an object, so such a view cannot
    // be constructed.
    UpdateWindowTitle();
    m_refreshTimer = new QTimer(this);
    // Single shot with a delay of 0: repeated ScheduleRefresh calls restart the same timer, so
    // they end in one full Refresh once control is back in the event loop.
    m_refreshTimer->setSingleShot(true);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] { Refresh(); });
    MW_LOG(utils::Severity::Info) << ToStd(GetViewName()) << ": Create";
}

View::~View()
{
    MW_LOG(utils::Severity::Info) << ToStd(GetViewName()) << ": Destroy";
}

// Derives the name from the class identifier: "TaskSettings" becomes "Task", "TaskView" stays, and
// "Task" becomes "TaskView". An id without an identifier yields its UUID text. The name is also
// the settings prefix, the context and the action id, so changing this rule disconnects those as
// well.
QString View::GetViewName() const
{
    QString text = GetClassIdentifier(m_id);
    if (text.isEmpty()) {
        return QString::fromStdString(boost::uuids::to_string(m_id));
    }
    static const QString settings = QStringLiteral("Settings");
    if (text.endsWith(settings)) {
        text.chop(settings.size());
        return text;
    }
    if (text.endsWith(QLatin1String("View"))) {
        return text;
    }
    return text + QLatin1String("View");
}

void View::SetSelection(const ObjectSet& objects)
{
    // GetSelection drops destroyed objects before the comparison. If the rest equals the new set,
    // the drop stays pending for Update to report. The early return also covers a caller that
    // passes the reference from GetSelection, whose set would otherwise be moved away below.
    if (objects == GetSelection()) {
        return;
    }
    // What the view last showed selected, objects destroyed since among it.
    ObjectSet previous = m_selectionBeforeDrop ? std::move(*m_selectionBeforeDrop) : std::move(m_selection);
    // The change is reported from here, so a pending drop must not be reported a second time by
    // Update.
    m_selectionBeforeDrop.reset();
    m_selection = objects;
    // Has to follow each assignment of the selection: Revalidate works from these ids, not from
    // the set.
    Hold(m_selectionIds, m_selection);
    // Tested first so that a large selection is not written out as text when nobody logs it.
    if (utils::IsLogEnabled(utils::Severity::Info)) {
        utils::LogStream record(utils::Severity::Info);
        record.Get() << ToStd(GetViewName()) << ": Select: ";
        WriteObjectSet(record.Get(), m_selection);
    }
    OnSelectionChanged(m_selection, previous);
}

// Reading may shrink the stored set, so the reference shows the living objects as of this call,
// and a later read can replace its contents. Don't keep iterators across calls that may destroy
// objects.
const ObjectSet& View::GetSelection() const
{
    if (std::optional<ObjectSet> alive = Revalidate(m_selectionIds)) {
        // Only the first drop saves the old set, as listeners know that one. With A, B, C shown,
        // losing B and then C on two reads leaves A selected and A, B, C as the previous set.
        // Pointers in the saved set may dangle: they may be compared but not followed.
        if (!m_selectionBeforeDrop) {
            m_selectionBeforeDrop = std::move(m_selection);
        }
        m_selection = std::move(*alive);
    }
    return m_selection;
}

const ObjectSet& View::GetClipboard() const
{
    if (std::optional<ObjectSet> alive = Revalidate(m_clipboardIds)) {
        m_clipboard = std::move(*alive);
        // A read does not touch the actions; the flag leaves that to the next Update.
        m_clipboardDropped = true;
    }
    return m_clipboard;
}

void View::ResetSelection()
{
    SetSelection(ObjectSet());
}

bool View::IsSelected(const domain::Object* object) const
{
    // The set stores non-const pointers; the cast serves the lookup, and the object is not
    // modified.
    return GetSelection().count(const_cast<domain::Object*>(object)) != 0;
}

bool View::IsActiveView() const
{
    const MainWindowServices* window = GetMainWindowServices();
    return window != nullptr && window->GetCurrentView() == this;
}

void View::ScheduleRefresh()
{
    m_refreshTimer->start(0);
}

// Objects that cannot be copied are left out, for a cut as well as for a copy, so the clipboard
// may end up smaller than the selection or empty.
void View::SetClipboard(const ObjectSet& objects)
{
    m_clipboard.clear();
    for (domain::Object* object : objects) {
        if (object->IsCopyable()) {
            m_clipboard.insert(object);
        }
    }
    Hold(m_clipboardIds, m_clipboard);
    UpdateEditActions();
}

void View::ClearClipboard()
{
    SetClipboard(ObjectSet());
}

bool View::IsInClipboard(const domain::Object* object) const
{
    return GetClipboard().count(const_cast<domain::Object*>(object)) != 0;
}

namespace {

/// One font command: text boxes get the character format, every other object the property.
template <class T>
void ApplyFontCommand(const ObjectSet& selection, const char* name, const T& value, const QTextCharFormat& format,
                      const QString& message)
{
    // One transaction spans the whole selection, so the command is committed once, under one
    // message, after the last object has been changed.
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (domain::Object* object : selection) {
        if (auto* textBox = dynamic_cast<presentation::TextBox*>(object)) {
            ApplyCharFormatToTextBox(*textBox, format);
        } else {
            object->SetProperty<T>(name, value);
        }
    }
    transaction.Commit(message);
}

}  // namespace

void View::SetFontBold(bool bold)
{
    QTextCharFormat format;
    // 700 and 400 are the numeric weights for bold and normal. UpdateFontActions compares with
    // exactly 700, so the two places have to agree.
    format.setProperty(QTextFormat::FontWeight, bold ? 700 : 400);
    ApplyFontCommand(GetSelection(), "fontBold", bold, format, tr("Change font bold"));
}

void View::SetFontItalic(bool italic)
{
    QTextCharFormat format;
    format.setProperty(QTextFormat::FontItalic, italic);
    ApplyFontCommand(GetSelection(), "fontItalic", italic, format, tr("Change font italic"));
}

void View::SetFontUnderline(bool underline)
{
    QTextCharFormat format;
    // The format stores an underline style: 1 is a single underline, 0 is none. Other objects get
    // the plain bool.
    format.setProperty(QTextFormat::TextUnderlineStyle, underline ? 1 : 0);
    ApplyFontCommand(GetSelection(), "fontUnderline", underline, format, tr("Change font underline"));
}

void View::SetFontFamily(const QString& family)
{
    QTextCharFormat format;
    // The format property holds a list of families, so even one name must be wrapped;
    // UpdateFontActions reads the first entry back.
    format.setProperty(QTextFormat::FontFamilies, QStringList{family});
    ApplyFontCommand(GetSelection(), "fontFamily", family.toStdString(), format, tr("Change font family"));
}

void View::SetFontSize(int size)
{
    QTextCharFormat format;
    // Qt keeps the point size as a floating-point number, while the objects' "fontSize" property
    // is an int.
    format.setProperty(QTextFormat::FontPointSize, static_cast<double>(size));
    ApplyFontCommand(GetSelection(), "fontSize", size, format, tr("Change font size"));
}

void View::SetFontColor(const QColor& color)
{
    QTextCharFormat format;
    // A character format has no plain text colour: the colour is that of the foreground brush.
    format.setProperty(QTextFormat::ForegroundBrush, QBrush(color));
    ApplyFontCommand(GetSelection(), "fontColor", serialization::Color(color.rgba()), format, tr("Change font color"));
}

void View::SetFillColor(const QColor& color)
{
    // Fill is not a character format, so a text box gets the "color" property here like any other
    // object.
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (domain::Object* object : GetSelection()) {
        object->SetProperty<serialization::Color>("color", serialization::Color(color.rgba()));
    }
    transaction.Commit(tr("Change fill color"));
}
void View::OnProperties()
{
    RunBehindBarrier([this] {
        if (!GetSelection().empty() && GetViewDialogs().objectDialog) {
            // The dialog edits a single object, the first of the set, even when several are
            // selected.
            GetViewDialogs().objectDialog(**GetSelection().begin(), this);
        }
    });
}

void View::OnDelete()
{
    RunBehindBarrier([this] {
        // Works on a copy: the project is taken out of it without changing the selection, and the
        // set stays intact if the removal changes the selection meanwhile.
        ObjectSet objects = GetSelection();
        objects.erase(GetProject());
        if (!objects.empty() && GetViewDialogs().removeObjects) {
            GetViewDialogs().removeObjects(objects, this);
        }
    });
}

void View::OnDuplicate()
{
    RunBehindBarrier([this] {
        std::vector<domain::Object*> copyable;
        for (domain::Object* object : GetSelection()) {
            if (object->IsCopyable()) {
                copyable.push_back(object);
            }
        }
        // Checked before the transaction starts, so that a selection without copyable objects
        // leaves no empty transaction.
        if (copyable.empty()) {
            return;
        }
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        ObjectSet clones;
        for (const domain::Object* object : copyable) {
            clones.insert(object->Clone());
        }
        // The clones replace the originals as the selection, so the next command acts on the
        // copies.
        SetSelection(clones);
        transaction.Commit(tr("Clone objects"));
    });
}

bool View::InsertObject(const ClassIdType&)
{
    return false;
}

bool View::CancelInsertObject(const ClassIdType&)
{
    return false;
}

void View::OnCopy()
{
    // The clipboard refers to the objects themselves; cloning waits for the paste. Changes made to
    // them in between are therefore pasted too, and an object destroyed before the paste is
    // missing from it.
    SetClipboard(GetSelection());
    m_cut = false;
}

void View::OnCut()
{
    // Nothing leaves its place yet: the flag makes the next paste move the objects instead of
    // cloning them.
    SetClipboard(GetSelection());
    m_cut = true;
}

namespace {

/// The object that a paste puts the clipboard's topmost objects under: the one selected
/// object when it is not on the clipboard, else none. Moving a subtree under one of its own
/// members would make the tree a cycle, so for a cut such a target counts as none.
domain::Object* FindPasteTarget(const ObjectSet& selection, const ObjectSet& clipboard, bool cut)
{
    if (selection.size() != 1 || clipboard.count(*selection.begin()) != 0) {
        return nullptr;
    }
    domain::Object* target = *selection.begin();
    // A copy needs no such walk, because its clones are new objects and cannot be ancestors of the
    // target. For a cut of A with the selected C below B below A, the walk goes from C over B to A
    // and rejects the target.
    if (cut) {
        for (domain::Object* ancestor = target; ancestor != nullptr; ancestor = ancestor->parent()) {
            // The project is skipped because PasteClipboard does not move it; on the clipboard it
            // would otherwise rule out every target below it.
            if (dynamic_cast<domain::Project*>(ancestor) == nullptr && clipboard.count(ancestor) != 0) {
                return nullptr;
            }
        }
    }
    return target;
}

}  // namespace

void View::OnPaste()
{
    RunBehindBarrier([this] {
        if (GetClipboard().empty()) {
            return;
        }
        // Tasks pasted under a task make it a sum task.
        const auto* targetTask = dynamic_cast<const domain::Task*>(FindPasteTarget(GetSelection(), GetClipboard(), m_cut));
        // The question comes before the transaction, so that declining leaves nothing to undo. It
        // is asked only if the target is a task and at least one task is on the clipboard.
        if (targetTask != nullptr &&
            std::any_of(GetClipboard().begin(), GetClipboard().end(),
                        [](const domain::Object* object) { return dynamic_cast<const domain::Task*>(object); }) &&
            !ConfirmNewSumTasks({targetTask}, tr("Paste"), this)) {
            return;
        }
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        // Counted before the paste, since pasting a cut empties the clipboard. The project is left
        // out here as it is there.
        int count = 0;
        for (const domain::Object* object : GetClipboard()) {
            count += dynamic_cast<const domain::Project*>(object) == nullptr ? 1 : 0;
        }
        const ObjectSet pasted = PasteClipboard();
        transaction.Commit(tr("Paste %n object(s)", nullptr, count));
        SetSelection(pasted);
    });
}

// First settles which object is placed for each source, then links them in a second pass. The
// passes are separate because a parent's copy must exist before a child can be put under it,
// whatever the order of the map.
ObjectSet View::PasteClipboard()
{
    std::vector<domain::Object*> sources(GetClipboard().begin(), GetClipboard().end());
    // Makes the clones in the order that Less defines instead of the order in which the set
    // happens to iterate.
    std::stable_sort(sources.begin(), sources.end(), domain::Object::Less());
    std::unordered_map<domain::Object*, domain::Object*> copies;
    for (domain::Object* source : sources) {
        if (dynamic_cast<domain::Project*>(source) != nullptr) {
            continue;
        }
        // For a cut the object stands for itself, so the linking below moves the original.
        copies.emplace(source, m_cut ? source : source->Clone());
    }

    // Determined before any parent changes and before the clipboard is emptied, because it depends
    // on both.
    domain::Object* target = FindPasteTarget(GetSelection(), GetClipboard(), m_cut);

    for (const auto& [source, copy] : copies) {
        domain::Object* ancestor = source->parent();
        // Looks for the nearest ancestor that is pasted too, so gaps are bridged: with A above B
        // above C and just A and C on the clipboard, the copy of C goes directly under the copy of
        // A.
        while (ancestor != nullptr && copies.count(ancestor) == 0) {
            ancestor = ancestor->parent();
        }
        if (ancestor != nullptr) {
            copy->parent.Set(copies.at(ancestor));
            continue;
        }
        ASSERT(copy != target);
        if (auto* task = dynamic_cast<domain::Task*>(copy)) {
            // With no target, or one that is not a task, the cast gives null and the task gets no
            // parent task. A location as target sets the task's location instead; otherwise the
            // location is left as it was.
            task->taskParent.Set(dynamic_cast<domain::Task*>(target));
            if (auto* location = dynamic_cast<domain::Location*>(target)) {
                task->location.Set(location);
            }
        } else if (auto* location = dynamic_cast<domain::Location*>(copy)) {
            // A topmost location goes under the target if that is a location, else under none.
            // Topmost objects of other types are not relinked here.
            location->locationParent.Set(dynamic_cast<domain::Location*>(target));
        }
    }
    // A cut can be pasted once; a copy stays on the clipboard for further pastes.
    if (m_cut) {
        ClearClipboard();
    }
    ObjectSet pasted;
    for (const auto& entry : copies) {
        pasted.insert(entry.second);
    }
    // Called while OnPaste's transaction is still open, so changes an override makes belong to the
    // same paste.
    OnObjectsPasted(pasted);
    return pasted;
}
void View::OnObjectsPasted(const ObjectSet&) {}

// Puts the view's name in front, so that equal keys of different views stay apart: "visible"
// becomes "TaskView/visible" in a view of that name.
QString View::MakeSettingsKey(const QString& key) const
{
    return GetViewName() + QLatin1Char('/') + key;
}

void View::OnRename()
{
    RunBehindBarrier([this] {
        if (!GetSelection().empty() && GetViewDialogs().renameDialog) {
            // Unlike OnProperties, this passes the whole selection on.
            GetViewDialogs().renameDialog(GetSelection(), this);
        }
    });
}

// Stores each id beside its pointer, because once an object is destroyed its id can no longer be
// read through the pointer.
void View::Hold(HeldObjects& held, const ObjectSet& objects)
{
    held.entries.clear();
    held.entries.reserve(objects.size());
    for (domain::Object* object : objects) {
        held.entries.emplace_back(object->GetObjectId(), object);
    }
    // Taken from the first object, so the objects of one set must share a manager.
    held.manager = objects.empty() ? nullptr : &(*objects.begin())->GetManager().GetObjectManager();
    held.aliveAt = held.manager != nullptr ? held.manager->GetRemovalCount() : 0;
}

// Returns a new set only if something changed; an empty optional tells the caller to keep the set
// it has. Without a project no id can be found, so held objects are all dropped and an empty set
// is returned.
std::optional<ObjectSet> View::Revalidate(HeldObjects& held)
{
    const domain::Project* project = GetProject();
    serialization::ObjectManager* objects = project ? &project->GetManager().GetObjectManager() : nullptr;
    // While the manager removed nothing, each held object is alive under the id it had.
    if (held.entries.empty() || (objects != nullptr && objects == held.manager &&
                                 objects->GetRemovalCount() == held.aliveAt)) {
        return std::nullopt;
    }
    bool changed = false;
    // Compacts the list in place: of three entries with the second gone, the third is written to
    // slot 1 and the list is cut to 2. The write position cannot pass the read position, so no
    // unread entry is overwritten.
    std::size_t kept = 0;
    for (const auto& [id, heldObject] : held.entries) {
        // The held pointer may dangle, so the lookup uses the stored id and the pointer serves for
        // comparison. If the id now leads to another object, that one takes the place and counts
        // as a change.
        serialization::StateObject* found = objects ? objects->GetObject(id) : nullptr;
        // An object still under its id is the one held: no cast to find its domain side again.
        if (domain::Object* object = found == heldObject ? heldObject : dynamic_cast<domain::Object*>(found)) {
            changed = changed || object != heldObject;
            held.entries[kept++] = {id, object};
        } else {
            changed = true;
        }
    }
    held.entries.resize(kept);
    // Renewed even if all objects are still there, so that the next read returns early again until
    // something else is removed.
    held.manager = objects;
    held.aliveAt = objects != nullptr ? objects->GetRemovalCount() : 0;
    if (!changed) {
        return std::nullopt;
    }
    ObjectSet found;
    found.reserve(held.entries.size());
    for (const auto& entry : held.entries) {
        found.insert(entry.second);
    }
    return found;
}

bool View::Update()
{
    MW_LOG(utils::Severity::Info) << ToStd(GetViewName()) << ": Update";
    // The old cursor is released before the new one is created; assigning directly would construct
    // the second while the first is still active.
    m_waitCursor.reset();
    m_waitCursor = std::make_unique<WaitCursor>(false);
    if (GetProject() != nullptr) {
        // Only a changed set is passed on: revalidating a large unchanged selection must not
        // copy and compare it again.
        // A read since the change may have let go of the destroyed objects already: the view
        // and its listeners learn of it here, as of a selection that this update changes.
        const ObjectSet& alive = GetSelection();
        if (m_selectionBeforeDrop) {
            // Moved out and reset before the notification, so that a listener that sets the
            // selection or triggers another update does not meet the same pending drop again.
            const ObjectSet previous = std::move(*m_selectionBeforeDrop);
            m_selectionBeforeDrop.reset();
            if (previous != alive) {
                OnSelectionChanged(alive, previous);
            }
        }
        // Called for its effect: it revalidates the clipboard and sets the flag tested next.
        GetClipboard();
        if (m_clipboardDropped) {
            m_clipboardDropped = false;
            UpdateEditActions();
        }
    }
    // The refreshing functions stop when an override returns false: they then skip both the
    // contents and FinishUpdate, so such an override must not leave the wait cursor on.
    return true;
}

void View::UpdateContents()
{
    // Update passes over its checks when there is no project, so both sets are emptied here.
    if (GetProject() == nullptr) {
        ResetSelection();
        ClearClipboard();
    }
}

// The counterpart of Update: the refreshing functions below call it on each path after Update
// returned true, also when a hidden view builds nothing, or the wait cursor would stay.
void View::FinishUpdate()
{
    m_waitCursor.reset();
}

void View::ShowViewSettingsDialog()
{
    RunBehindBarrier([this] {
        if (presentation::ViewSettings* settings = GetViewSettings(); settings != nullptr && GetViewDialogs().objectDialog) {
            GetViewDialogs().objectDialog(*settings, this);
        }
    });
}

void View::UpdateActions()
{
    MainWindowServices* window = GetMainWindowServices();
    // The actions and the status text are shared by all views, so a view in the background must
    // not overwrite them.
    if (window == nullptr || window->GetCurrentView() != this) {
        return;
    }
    window->SetStatusText(MakeStatusInfo(GetSelection()));
    UpdateFontActions();
    bool anyPresent = false;
    bool mergeable = false;
    std::set<std::pair<const domain::Object*, const domain::Object*>> groups;
    // A summary task takes no part in a merge.
    auto joinsGroup = [&groups](const domain::Task& task) {
        // The insertion fails exactly when an earlier task had the same location and material,
        // which means two tasks can merge. The sum task test comes first so that such a task
        // leaves no pair behind.
        return !task.IsSumTask() && !groups.emplace(task.location(), task.GetMaterial()).second;
    };
    // A selected task presents itself: two of them on one location and material answer both
    // questions without collecting every task that the selection presents (a select-all).
    for (const domain::Object* object : GetSelection()) {
        // The static_cast below relies on the exact class id. The lookup in the manager confirms
        // that the object is the one registered under its id.
        if (object != nullptr && object->GetClassId() == domain::Task::GetStaticClassId() &&
            object->GetManager().GetObjectManager().GetObject(object->GetObjectId()) == object) {
            anyPresent = true;
            if (joinsGroup(static_cast<const domain::Task&>(*object))) {
                mergeable = true;
                break;
            }
        }
    }
    if (!mergeable) {
        const domain::TaskSet present = domain::GetPresentTasks(GetSelection());
        anyPresent = !present.empty();
        // The presented tasks can include those already entered above. Without emptying the set,
        // such a task would meet its own pair and look like a second one.
        groups.clear();
        mergeable = std::any_of(present.begin(), present.end(),
                                [&joinsGroup](const domain::Task* task) { return joinsGroup(*task); });
    }
    ActionManager& actions = *ActionManager::GetInstance();
    actions.SetEnabled(QStringLiteral("SplitTasksByStation"), anyPresent);
    actions.SetEnabled(QStringLiteral("SplitTasksInIntervals"), anyPresent);
    actions.SetEnabled(QStringLiteral("SplitTasksByPercentage"), anyPresent);
    actions.SetEnabled(QStringLiteral("MergeTasks"), mergeable);

    int selectedTasks = 0;
    for (const domain::Object* object : GetSelection()) {
        // Chaining needs two tasks, so counting ends there instead of walking a large selection.
        if (dynamic_cast<const domain::Task*>(object) != nullptr && ++selectedTasks == 2) {
            break;
        }
    }
    actions.SetEnabled(QStringLiteral("ChainTasks"), selectedTasks >= 2);

    auto hasHauls = [](const domain::Task* task) {
        return !task->incomingHauls().empty() || !task->GetOutgoingHauls().empty();
    };
    bool hauled = false;
    std::vector<domain::Task*> subtree;
    for (domain::Object* object : GetSelection()) {
        if (object != nullptr && domain::IsOfType<domain::Task>(*object)) {
            const auto* task = static_cast<const domain::Task*>(object);
            // The vector is reused to save allocations, so the subtasks of the previous object
            // must go first.
            subtree.clear();
            domain::CollectChildTasks(*task, subtree, true);
            hauled = hasHauls(task) || std::any_of(subtree.begin(), subtree.end(), hasHauls);
        } else {
            // Other objects count through the tasks they stand for, so selecting one of them can
            // enable deleting hauls too.
            const domain::TaskSet standsFor = domain::GetPresentTasks(ObjectSet{object});
            hauled = std::any_of(standsFor.begin(), standsFor.end(), hasHauls);
        }
        if (hauled) {
            break;
        }
    }
    actions.SetEnabled(QStringLiteral("DeleteHauls"), hauled);
    UpdateEditActions();
}

void View::UpdateWindowTitle()
{
    setWindowTitle(MakeTitle());
    setWindowIcon(MakeIcon());
}

void View::ShowObjects(const ObjectSet&) {}
void View::ExpandAll() {}
void View::CollapseAll() {}
void View::Expand() {}
void View::Collapse() {}

// Must be paired with OnDeactivated, which takes back both contexts and the check mark set here.
void View::OnActivated()
{
    const QString name = GetViewName();
    MW_LOG(utils::Severity::Info) << ToStd(name) << ": Activate";
    ContextManager& contexts = ContextManager::Instance();
    contexts.AddContext(kViewContext);
    contexts.AddContext(name);
    if (QAction* action = ActionManager::GetInstance()->GetAction(name)) {
        // An action must be checkable before it can be checked, hence this order; OnDeactivated
        // undoes the two in reverse.
        action->setCheckable(true);
        action->setChecked(true);
    }
}

void View::OnDeactivated()
{
    const QString name = GetViewName();
    MW_LOG(utils::Severity::Info) << ToStd(name) << ": Deactivate";
    ContextManager& contexts = ContextManager::Instance();
    contexts.RemoveContext(kViewContext);
    contexts.RemoveContext(name);
    if (QAction* action = ActionManager::GetInstance()->GetAction(name)) {
        action->setChecked(false);
        action->setCheckable(false);
    }
}

void View::ShowObjectSelectionDialog()
{
    RunBehindBarrier([this] {
        if (!GetViewDialogs().selectObjects) {
            return;
        }
        const std::optional<ObjectSet> chosen = GetViewDialogs().selectObjects(GetSelectableObjects());
        // No choice and an empty choice are treated alike: the view stays as it is.
        if (chosen && !chosen->empty()) {
            ShowObjects(*chosen);
        }
    });
}

bool View::CanShowObject(const domain::Object&) const
{
    return false;
}

// Groups by the exact class id, so a derived class gets its own entry, and a class without
// selected objects has none. The pointers are a snapshot that does not follow later removals.
std::unordered_map<ClassIdType, std::vector<domain::Object*>, serialization::ObjectIdHash>
View::GetSelectionByClass() const
{
    std::unordered_map<ClassIdType, std::vector<domain::Object*>, serialization::ObjectIdHash> byClass;
    for (domain::Object* object : GetSelection()) {
        byClass[object->GetClassId()].push_back(object);
    }
    return byClass;
}

void View::OnSelectionChanged(const ObjectSet& selection, const ObjectSet& previous)
{
    // The actions are brought up to date before the signal, so listeners already find them
    // matching the new selection.
    if (IsActiveView()) {
        UpdateActions();
    }
    Q_EMIT SelectionChanged(selection, previous);
}

void View::SaveState() {}
void View::RestoreState() {}

QPoint View::GetContextMenuPosition() const
{
    return QPoint(0, 0);
}

// Sums quantities per unit, since amounts in different units cannot be added, and then writes one
// entry per category, separated by tabs. Within a category the units are separated by semicolons,
// and a category without objects is left out.
QString View::MakeStatusInfo(const ObjectSet& objects) const
{
    // Keyed by unit text in byte order, as the lines list them.
    using Accumulator = std::map<std::string, double>;
    Accumulator cut;
    Accumulator fill;
    Accumulator other;
    Accumulator cutHauled;
    Accumulator fillHauled;
    Accumulator hauls;
    Accumulator distance;
    // Tasks come in runs of one material: its unit and use are looked up once per run, and
    // the run adds to the entries found then.
    bool inRun = false;
    const domain::Material* runMaterial = nullptr;
    // These point at values inside the maps; they stay valid while further units are added,
    // because std::map does not move its elements.
    double* runQuantity = nullptr;
    double* runHauled = nullptr;
    for (const domain::Object* object : objects) {
        if (object == nullptr) {
            continue;
        }
        if (domain::IsOfType<domain::Task>(*object)) {
            const auto* task = static_cast<const domain::Task*>(object);
            const domain::Material* material = task->GetMaterial();
            // A null material is a run of its own. Without inRun, a first task with no material
            // would equal the initial null, and the sums below would be added through null
            // pointers.
            if (!inRun || material != runMaterial) {
                inRun = true;
                runMaterial = material;
                const std::string key = material != nullptr ? material->unit() : std::string();
                const domain::MassUsage usage =
                    material != nullptr ? material->GetMassUsage() : domain::MassUsage::None;
                if (usage == domain::MassUsage::Cut) {
                    runQuantity = &cut[key];
                    runHauled = &cutHauled[key];
                } else if (usage == domain::MassUsage::Fill) {
                    runQuantity = &fill[key];
                    runHauled = &fillHauled[key];
                } else {
                    runQuantity = &other[key];
                    // Only cut and fill report a hauled share, so for other uses there is nothing
                    // to add to.
                    runHauled = nullptr;
                }
            }
            *runQuantity += task->GetQuantity().value_or(0.0);
            if (runHauled != nullptr) {
                *runHauled += task->GetHauledQuantity().value_or(0.0);
            }
        } else if (const auto* haul = dynamic_cast<const domain::Haul*>(object)) {
            const domain::Material* material = haul->sourceMaterial();
            const std::string key = material != nullptr ? material->unit() : std::string();
            hauls[key] += haul->quantity();
            // Weighted by quantity for the average: 10 over 100 and 30 over 200 add up to 7000,
            // and divided by 40 this gives 175, not the plain mean of 150.
            distance[key] += haul->quantity() * haul->distance();
        }
    }
    const domain::Project* project = GetProject();
    const std::string lengthUnit = project != nullptr ? project->lengthUnit() : std::string();
    Accumulator averages;
    for (const auto& [key, quantity] : hauls) {
        const double total = distance[key];
        // Without a length unit the material's unit alone would read as the distance's.
        std::string averageKey = lengthUnit + " (" + key + ")";
        // With length unit "m" and material unit "t" the key is "m (t)"; with no length unit it
        // becomes "(t hauls)", and with neither it stays empty.
        if (lengthUnit.empty()) {
            averageKey = key.empty() ? key : tr("(%1 hauls)").arg(QString::fromStdString(key)).toStdString();
        }
        // Hauls whose quantities sum to about zero give an average of 0 instead of a division by
        // zero.
        averages[averageKey] = utils::AreEqual(quantity, 0.0, 1e-9, 1e-9) ? 0.0 : total / quantity;
    }

    const QLocale locale;
    auto number = [&locale](double value) { return ToString(value, locale, -1, false); };
    // Counts the whole set, including objects that add to none of the sums.
    QStringList lines{tr("Count: %1").arg(objects.size())};
    auto addShares = [&](const QString& label, const Accumulator& values, const Accumulator& hauled) {
        if (values.empty()) {
            return;
        }
        QStringList entries;
        for (const auto& [key, value] : values) {
            const auto share = hauled.find(key);
            const double hauledValue = share != hauled.end() ? share->second : 0.0;
            // The hauled part of the quantity: 50 hauled of 200 gives 0.25. A quantity of about
            // zero yields 0 instead of being divided by.
            const double fraction = utils::AreEqual(value, 0.0, 1e-9, 1e-9) ? 0.0 : hauledValue / value;
            entries.append(QStringLiteral("%1 %2 (%3)").arg(number(value), QString::fromStdString(key), ToPercentage(fraction)));
        }
        lines.append(label + QStringLiteral(": ") + entries.join(QStringLiteral("; ")));
    };
    auto addValues = [&](const QString& label, const Accumulator& values) {
        if (values.empty()) {
            return;
        }
        QStringList entries;
        for (const auto& [key, value] : values) {
            // A value without a unit stands alone.
            entries.append(QStringLiteral("%1 %2").arg(number(value), QString::fromStdString(key)).trimmed());
        }
        lines.append(label + QStringLiteral(": ") + entries.join(QStringLiteral("; ")));
    };
    addShares(tr("Cut"), cut, cutHauled);
    addShares(tr("Fill"), fill, fillHauled);
    addValues(tr("Other"), other);
    addValues(tr("Hauls"), hauls);
    addValues(tr("Distance"), averages);
    return lines.join(QLatin1Char('\t'));
}

// Shows the font of the first selected object in the toolbar actions. A text box is read through
// its character format, other objects through their properties, which mirrors how ApplyFontCommand
// writes them.
void View::UpdateFontActions()
{
    if (!IsActiveView()) {
        return;
    }
    ActionManager& actions = *ActionManager::GetInstance();
    // May return null for an action that is not registered, so the results used directly below are
    // tested.
    auto action = [&actions](const char* id) { return actions.GetAction(QString::fromLatin1(id)); };
    auto enable = [&actions](QAction* target, bool enabled) {
        if (target != nullptr) {
            actions.SetEnabled(target, enabled);
        }
    };
    // With nothing selected this is null; the text box cast then fails, and the family and size
    // actions are disabled in the else branch.
    const domain::Object* first = GetSelection().empty() ? nullptr : *GetSelection().begin();
    if (const auto* textBox = dynamic_cast<const presentation::TextBox*>(first)) {
        const QTextCharFormat format = GetTextBoxCharFormat(*textBox);
        // An unset weight would read as 0, so normal weight is assumed. Since bold means exactly
        // 700, a text of weight 600 shows as not bold.
        const int weight = format.hasProperty(QTextFormat::FontWeight) ? format.intProperty(QTextFormat::FontWeight) : 400;
        if (QAction* bold = action("Bold")) {
            enable(bold, true);
            bold->setChecked(weight == 700);
        }
        if (QAction* italic = action("Italic")) {
            enable(italic, true);
            italic->setChecked(format.boolProperty(QTextFormat::FontItalic));
        }
        if (QAction* underline = action("Underline")) {
            enable(underline, true);
            underline->setChecked(format.fontUnderline());
        }
        if (QAction* family = action("FontFamily")) {
            enable(family, true);
            const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
            family->setData(families.isEmpty() ? QString() : families.front());
        }
        if (QAction* size = action("FontSize")) {
            enable(size, true);
            // Rounded to the whole number that SetFontSize takes: 10.5 shows as 11, and a format
            // without a size gives 0.
            size->setData(static_cast<int>(std::lround(format.doubleProperty(QTextFormat::FontPointSize))));
        }
        if (QAction* color = action("FontColor")) {
            enable(color, true);
            color->setData(format.foreground().color());
        }
    } else {
        UpdateCheckableAction(action("Bold"), first, QStringLiteral("fontBold"));
        UpdateCheckableAction(action("Italic"), first, QStringLiteral("fontItalic"));
        UpdateCheckableAction(action("Underline"), first, QStringLiteral("fontUnderline"));
        if (QAction* family = action("FontFamily")) {
            const std::optional<std::string> value =
                first != nullptr ? GetPropertyValue<std::string>(*first, QStringLiteral("fontFamily")) : std::nullopt;
            // An object without the property disables the action; its data then keeps the previous
            // value.
            enable(family, value.has_value());
            if (value) {
                family->setData(QString::fromStdString(*value));
            }
        }
        if (QAction* size = action("FontSize")) {
            const std::optional<int> value =
                first != nullptr ? GetPropertyValue<int>(*first, QStringLiteral("fontSize")) : std::nullopt;
            enable(size, value.has_value());
            if (value) {
                size->setData(*value);
            }
        }
        UpdateColorAction(action("FontColor"), first, QStringLiteral("fontColor"));
    }
    // Outside the branches because the fill colour is a property for text boxes as well, as in
    // SetFillColor.
    UpdateColorAction(action("ObjectColor"), first, QStringLiteral("color"));
}

bool View::IsObjectShown(const domain::Object& object) const
{
    // Both forms of the key are built at the first call and kept, since the check may run for many
    // objects and the key depends on the view alone.
    if (m_visibleKey.isEmpty()) {
        m_visibleKey = MakeSettingsKey(QStringLiteral("visible"));
        m_visibleName = m_visibleKey.toStdString();
    }
    const std::any value = GetPropertyValue(object, m_visibleKey, object.FindProperty(m_visibleName), nullptr, nullptr);
    // An object without a stored value counts as shown. A stored value has to be a bool, or the
    // cast throws.
    return value.has_value() ? std::any_cast<bool>(value) : true;
}

void View::UpdateEditActions()
{
    if (!IsActiveView()) {
        return;
    }
    const bool any = !GetSelection().empty();
    const bool startsWithProject =
        any && dynamic_cast<const domain::Project*>(*GetSelection().begin()) != nullptr;
    // True for an empty selection as well, which is why Duplicate also tests that there is one.
    const bool allCopyable = std::all_of(GetSelection().begin(), GetSelection().end(),
                                         [](const domain::Object* object) { return object->IsCopyable(); });
    ActionManager& actions = *ActionManager::GetInstance();
    // Copy and Cut stay enabled with objects that cannot be copied in the selection, because
    // SetClipboard filters them; Duplicate asks for all of them to be copyable.
    actions.SetEnabled(QStringLiteral("Copy"), any && !startsWithProject);
    actions.SetEnabled(QStringLiteral("Cut"), any && !startsWithProject);
    actions.SetEnabled(QStringLiteral("Paste"), !GetClipboard().empty());
    actions.SetEnabled(QStringLiteral("Duplicate"), any && !startsWithProject && allCopyable);
    actions.SetEnabled(QStringLiteral("Delete"), any && !startsWithProject);
    // The one command here that the project also allows.
    actions.SetEnabled(QStringLiteral("Rename"), any);
}

// The id names either a class, whose plural name is the title, or a single object, titled with its
// class and name. Any other id throws. MakeIcon looks up in the same order, so title and icon
// describe the same thing.
QString View::MakeTitle() const
{
    if (const ClassIdTranslator::Entry* entry = ClassIdTranslator::GetInstance().Find(m_id)) {
        return entry->pluralName;
    }
    if (const domain::Object* object = FindObject(m_id)) {
        return QStringLiteral("%1: %2")
            .arg(GetClassName(object->GetClassId(), false), QString::fromStdString(object->GetName()));
    }
    MW_THROW(std::runtime_error("false"));
}

QIcon View::MakeIcon() const
{
    if (const ClassIdTranslator::Entry* entry = ClassIdTranslator::GetInstance().Find(m_id)) {
        return entry->icon;
    }
    if (const domain::Object* object = FindObject(m_id)) {
        return GetClassIcon(object->GetClassId(), true);
    }
    MW_THROW(std::runtime_error("false"));
}

void View::Refresh()
{
    // A full refresh covers whatever was pending, so the marks go first; otherwise the view would
    // be built again when next shown.
    m_stale = false;
    m_staleWhole = false;
    m_staleChanges.Clear();
    if (Update()) {
        UpdateContents();
        FinishUpdate();
    }
}

void View::Refresh(const serialization::DiffStats& changes)
{
    if (changes.IsEmpty()) {
        return;
    }
    // Selected objects that are gone leave the selection now, also in a view that waits.
    if (!Update()) {
        return;
    }
    // A view that waits for its whole update needs no list of what changed.
    if (!m_staleWhole) {
        // Changes add up while the view is hidden, so several refreshes lead to one build when it
        // is shown.
        m_staleChanges.Merge(changes);
    }
    m_stale = true;
    if (!isVisible()) {
        // The marks stay set for showEvent or UpdateIfStale; this just ends the wait cursor that
        // Update began.
        FinishUpdate();
        return;
    }
    UpdateStale();
}

// Does not test visibility, so it brings a hidden view up to date as well. Update runs first
// because UpdateStale relies on it.
void View::UpdateIfStale()
{
    if (m_stale && Update()) {
        UpdateStale();
    }
}

void View::RefreshWhenShown()
{
    if (isVisible()) {
        Refresh();
        return;
    }
    m_stale = true;
    m_staleWhole = true;
    // The whole rebuild includes the collected changes, and from now on Refresh adds no more of
    // them.
    m_staleChanges.Clear();
}

// Precondition: Update has just returned true. Chooses between a full rebuild and applying the
// collected changes.
void View::UpdateStale()
{
    if (m_staleWhole) {
        // Update has run.
        m_stale = false;
        // The marks are cleared before the contents are built, so a change arriving during the
        // build marks the view again instead of being wiped afterwards.
        m_staleWhole = false;
        m_staleChanges.Clear();
        ++m_rebuildCount;
        UpdateContents();
        FinishUpdate();
        return;
    }
    const serialization::DiffStats changes = std::move(m_staleChanges);
    // A moved-from object has no guaranteed contents, so it is emptied explicitly before new
    // changes are merged into it.
    m_staleChanges.Clear();
    m_stale = false;
    // False means the view could not apply the changes piecemeal, and everything is rebuilt. The
    // counter therefore counts full builds made here, not partial ones and not those of a direct
    // full Refresh.
    if (!UpdateChanged(changes)) {
        ++m_rebuildCount;
        UpdateContents();
    }
    FinishUpdate();
}

// By default a view cannot update in part, so any change rebuilds its contents.
bool View::UpdateChanged(const serialization::DiffStats&) { return false; }

void View::closeEvent(QCloseEvent* event)
{
    SaveState();
    if (MainWindowServices* window = GetMainWindowServices()) {
        // Both texts belong to the main window and would otherwise remain after the view has
        // closed.
        window->SetPositionText(QString());
        window->SetStatusText(QString());
    }
    QFrame::closeEvent(event);
    // Comes last, so no code here touches the view after the listeners have run.
    Q_EMIT Closed();
}

void View::showEvent(QShowEvent* event)
{
    // A view can be shown many times, for instance on tab changes; the saved state is restored
    // just the first time, before the base class handles the event, so later adjustments by the
    // user are kept.
    if (!m_stateRestored) {
        RestoreState();
        m_stateRestored = true;
    }
    QFrame::showEvent(event);
    if (m_stale) {
        // From the event loop: a tab that comes to the front only while others close, or
        // that is passed over on the way to another, goes without being built.
        QTimer::singleShot(0, this, [this] {
            // The state is tested again because the view may have been hidden or refreshed before
            // the event loop got here. With the view as the timer's context, the call is dropped
            // if the view is destroyed first.
            if (m_stale && isVisible() && Update()) {
                UpdateStale();
            }
        });
    }
}

}  // namespace mw::gui
