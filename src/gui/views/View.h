#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QFrame>
#include <QIcon>
#include <QPoint>
#include <QString>

#include "gui/foundation/ViewTypes.h"
#include "serialization/DiffStats.h"
#include "serialization/Types.h"
#include "signals/Signal.h"

class QColor;
class QMenu;
class QTimer;

namespace mw::presentation {
class ViewSettings;
}

namespace mw::serialization {
class ObjectManager;
}

namespace mw::gui {

class Table;
class WaitCursor;

using ClassIdType = serialization::ClassIdType;
using ObjectIdType = serialization::ObjectIdType;

/// The base of every view: identity and names, the selection (kept by object id as well, so
/// that it survives undo and reloads), the per-view clipboard, the refresh cycle and
/// activation. GUI thread only; neither copyable nor movable.
class View : public QFrame, public signals::Observer {
    Q_OBJECT

public:

    View(const ViewIdType& id, QWidget* parent);
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const ViewIdType& GetId() const { return m_id; }
    /// The view-settings class name without "Settings" (or with "View" appended), or the id's
    /// text for an object id. Names log records, settings keys, contexts and the view action.
    QString GetViewName() const;
    /// The selected objects that are alive: one that an edit, an undo or a redo destroyed has
    /// left it by the time it is read, also before the next refresh.
    const ObjectSet& GetSelection() const;
    void SetSelection(const ObjectSet& objects);
    void ResetSelection();
    bool IsSelected(const domain::Object* object) const;
    /// Whether this view is the main window's current view.
    bool IsActiveView() const;
    /// One Refresh from the event loop; calls before it runs merge into it.
    void ScheduleRefresh();

    /// The copied objects that are alive, as GetSelection.
    const ObjectSet& GetClipboard() const;
    bool IsClipboardCut() const { return m_cut; }
    /// Keeps the copyable objects only; the cut flag stays as it is.
    void SetClipboard(const ObjectSet& objects);
    void ClearClipboard();
    bool IsInClipboard(const domain::Object* object) const;
    /// The selected and the copied objects as the view holds them, with the ids they were taken
    /// under, none let go of (the pointers are not to be followed): for checks against the
    /// object manager.
    const std::vector<std::pair<ObjectIdType, domain::Object*>>& GetHeldSelection() const
    {
        return m_selectionIds.entries;
    }
    const std::vector<std::pair<ObjectIdType, domain::Object*>>& GetHeldClipboard() const
    {
        return m_clipboardIds.entries;
    }

    virtual void SetFontBold(bool bold);
    virtual void SetFontItalic(bool italic);
    virtual void SetFontUnderline(bool underline);
    virtual void SetFontFamily(const QString& family);
    virtual void SetFontSize(int size);
    virtual void SetFontColor(const QColor& color);
    virtual void SetFillColor(const QColor& color);
    virtual void OnProperties();
    virtual void OnDelete();
    virtual void OnDuplicate();
    /// Starts inserting an object of the class; false when this view cannot.
    virtual bool InsertObject(const ClassIdType& classId);
    /// Ends an insertion in progress; false when there was none.
    virtual bool CancelInsertObject(const ClassIdType& classId);
    virtual void OnCopy();
    virtual void OnCut();
    virtual void OnPaste();
    /// Called by OnPaste with the pasted objects before it commits.
    virtual void OnObjectsPasted(const ObjectSet& pasted);
    /// "<view name>/<key>".
    virtual QString MakeSettingsKey(const QString& key) const;
    virtual void OnRename();
    /// The first refresh step: revalidates selection and clipboard; true when the other
    /// steps are to run.
    virtual bool Update();
    virtual void UpdateContents();
    virtual void FinishUpdate();
    virtual const presentation::ViewSettings* GetViewSettings() const = 0;
    virtual presentation::ViewSettings* GetViewSettings() = 0;
    virtual void ShowViewSettingsDialog();
    virtual void UpdateActions();
    virtual void UpdateWindowTitle();
    virtual void ShowObjects(const ObjectSet& objects);
    virtual void ExpandAll();
    virtual void CollapseAll();
    virtual void Expand();
    virtual void Collapse();
    virtual void OnActivated();
    virtual void OnDeactivated();
    virtual void ShowObjectSelectionDialog();
    virtual ObjectSet GetSelectableObjects() const = 0;
    virtual std::unordered_set<const domain::Object*> GetShownObjects() const = 0;
    virtual bool CanShowObject(const domain::Object& object) const;
    virtual std::unordered_map<ClassIdType, std::vector<domain::Object*>, serialization::ObjectIdHash>
    GetSelectionByClass() const;
    virtual void OnSelectionChanged(const ObjectSet& selection, const ObjectSet& previous);
    virtual void AddContextMenuActions(QMenu& menu, Table* table);
    virtual void AddShowInMenu(QMenu& menu);
    /// Called when the view closes; views write their settings under MakeSettingsKey keys.
    virtual void SaveState();
    /// Called once, before the first show.
    virtual void RestoreState();
    /// Where a context menu opened from the keyboard appears, in view coordinates.
    virtual QPoint GetContextMenuPosition() const;
    virtual QString MakeStatusInfo(const ObjectSet& objects) const;
    virtual void UpdateFontActions();
    /// False only when the object's "<view name>/visible" property is false.
    virtual bool IsObjectShown(const domain::Object& object) const;
    virtual void UpdateEditActions();
    virtual QString MakeTitle() const;
    virtual QIcon MakeIcon() const;
    /// Update, then, when it reports a change, UpdateContents and FinishUpdate.
    virtual void Refresh();
    /// The refresh after commits that made `changes`: nothing for an empty change. The
    /// selection and the clipboard follow at once (and a view whose object is gone closes);
    /// a view that is not visible keeps the changes and updates once it is shown, any other
    /// updates what they touched through UpdateChanged, or in full.
    void Refresh(const serialization::DiffStats& changes);
    /// Whether changes wait for the view to be shown.
    bool IsStale() const { return m_stale; }
    /// Puts the whole Refresh off until the view is shown; at once when it is visible.
    void RefreshWhenShown();
    /// Brings a view that waits to be shown up to date now, as a command that acts on it needs.
    void UpdateIfStale();
    /// How many changes the view took by building its contents anew instead of in place.
    int GetRebuildCount() const noexcept { return m_rebuildCount; }

    /// Builds the context menu from the selection, the preferences and the view's own
    /// entries and runs it at the global position. `table` is the grid table of a
    /// graphical view that asked for it, or null.
    void ShowContextMenu(const QPoint& globalPosition, Table* table);
    /// Copy and Cut for a selection, Paste always, then Duplicate, Delete and Rename.
    void AddEditActions(QMenu& menu);

Q_SIGNALS:
    void SelectionChanged(const mw::gui::ObjectSet& selection, const mw::gui::ObjectSet& previous);
    void Closed();

protected:
    /// Updates only what `changes` touched and returns true; returns false when the change needs the
    /// whole update (the default), after which the view runs its full Refresh.
    virtual bool UpdateChanged(const serialization::DiffStats& changes);
    void closeEvent(QCloseEvent* event) override;
    /// At the mouse, or at GetContextMenuPosition when asked from the keyboard.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// Paste's body, inside the open transaction; the pasted objects.
    ObjectSet PasteClipboard();
    /// Objects with the ids they had when they were taken, and the removal count of their
    /// manager when they were last known to be alive under those ids.
    struct HeldObjects {
        std::vector<std::pair<ObjectIdType, domain::Object*>> entries;
        const serialization::ObjectManager* manager = nullptr;
        std::uint64_t aliveAt = 0;
    };
    /// Takes the ids of the objects, which are alive now.
    static void Hold(HeldObjects& held, const ObjectSet& objects);
    /// Finds the held objects again by id; those that are gone are let go. The objects found,
    /// or nothing when every entry still holds its object.
    static std::optional<ObjectSet> Revalidate(HeldObjects& held);
    /// UpdateChanged with the kept changes, or UpdateContents when it cannot; then FinishUpdate.
    void UpdateStale();

    /// Read through GetSelection and GetClipboard, which let go of destroyed objects.
    mutable ObjectSet m_selection;
    mutable ObjectSet m_clipboard;
    /// The selection before GetSelection let go of destroyed objects, until the next Update
    /// tells the view and its listeners (the pointers are compared, never followed).
    mutable std::optional<ObjectSet> m_selectionBeforeDrop;
    /// GetClipboard let go of destroyed objects since the last Update.
    mutable bool m_clipboardDropped = false;
    bool m_cut = false;
    const ViewIdType m_id;
    /// MakeSettingsKey("visible") in both forms, made at the first IsObjectShown: a rebuild
    /// asks it of every object.
    mutable QString m_visibleKey;
    mutable std::string m_visibleName;
    bool m_stateRestored = false;
    std::unique_ptr<WaitCursor> m_waitCursor;
    mutable HeldObjects m_selectionIds;
    mutable HeldObjects m_clipboardIds;
    QTimer* m_refreshTimer = nullptr;
    /// The changes since the last update, kept while the view is not visible.
    /// How many times a change was taken by building the contents anew.
    int m_rebuildCount = 0;
    serialization::DiffStats m_staleChanges;
    bool m_stale = false;
    /// The view waits for its whole Refresh, not for the kept changes only.
    bool m_staleWhole = false;
};

}  // namespace mw::gui

Q_DECLARE_METATYPE(mw::gui::ObjectSet)
