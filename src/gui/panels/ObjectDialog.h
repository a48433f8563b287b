#pragma once

#include <QDialog>

#include "gui/services/DialogBase.h"

namespace mw::domain {
class Object;
}

namespace mw::gui {

class PropertyWidget;

/// The modal dialog on one object: its properties in one pane, all edits in the dialog's
/// transaction, committed when accepted. Does not take ownership of the object.
class ObjectDialog : public KernelDialogBase<QDialog> {
public:
    ObjectDialog(domain::Object& object, QWidget* parent);

    PropertyWidget* GetPropertyWidget() const { return m_propertyWidget; }

private:
    PropertyWidget* m_propertyWidget;
};

/// Registers this dialog where other modules open it: the object combo box's creation
/// entries (a new object of the class, then this dialog; cancelling throws
/// utils::UserCancelledException) and the views' Properties command; and with it the other
/// dialogs of this folder that the views and their items open (object selection, new haul,
/// split by station). The program's start calls it once.
void InstallObjectDialogHooks();

}  // namespace mw::gui
