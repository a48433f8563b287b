#pragma once

#include <map>
#include <vector>

#include <QDialog>
#include <QPointer>

#include "gui/services/DialogBase.h"
#include "signals/Signal.h"

class QTabWidget;

namespace mw::domain {
class Object;
}

namespace mw::gui {

class PropertyWidget;
class View;

/// The modal dialog on one object: a "Properties" tab with its property tree, the tabs its
/// class calls for, and a "Comment" tab. All edits run in the dialog's transaction, committed
/// under the window title when accepted and rolled back otherwise. The tab shown last is kept
/// per class. Does not take ownership of the object, which must outlive the dialog.
class ObjectDialog : public KernelDialogBase<QDialog> {
public:
    /// Object grid settings need an object grid view as the active view (internal check
    /// "objectGridView"); nothing is shown then.
    ObjectDialog(domain::Object& object, QWidget* parent);
    /// Keeps the current tab's index for the object's class.
    ~ObjectDialog() override;

    PropertyWidget* GetPropertyWidget() const { return m_propertyWidget; }
    QTabWidget* GetTabWidget() const { return m_tabs; }

protected:
    /// The title the dialog opened with, whatever it was renamed to since.
    QString GetStepText() const override { return m_stepText; }

private:
    void AddClassTabs(View* activeView);
    /// Appends the page; `makeCurrent`: it becomes the current tab.
    void AddTab(QWidget* page, const QString& title, bool makeCurrent = false);
    /// Re-reads the page that has become current from the model.
    void RefreshPage(int index);
    /// Holds back the first updates that the pages not shown have asked for, until each is
    /// shown: a dialog costs what its current page shows.
    void HoldBackHiddenPages();

    domain::Object& m_object;
    PropertyWidget* m_propertyWidget = nullptr;
    QTabWidget* m_tabs = nullptr;
    /// Per page not shown yet, the widgets on it (below the page) whose updates wait for it.
    std::map<QWidget*, std::vector<QPointer<QWidget>>> m_heldUpdates;
    QString m_stepText;
    /// Keeps the title naming the object while it is renamed here.
    signals::Observer m_nameObserver;
};

/// Registers this dialog where other modules open it: the object combo box's creation
/// entries (a new object of the class, then this dialog; cancelling throws
/// utils::UserCancelledException) and the views' Properties command; and with it the other
/// dialogs of this folder that the views and their items open (object selection, new haul,
/// split by station, remove and rename). The program's start calls it once.
void InstallObjectDialogHooks();

}  // namespace mw::gui
