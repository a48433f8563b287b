#pragma once

#include <QDialog>

#include "gui/foundation/ViewTypes.h"
#include "gui/services/DialogBase.h"

namespace mw::gui {

class TextEdit;

/// Gives every object a name made from one text with fields (GetObjectLabel for each object,
/// so "[uuid]" or "[className]" name each its own way), in one step "Rename". Made for a
/// non-empty set; its fields are those of the first object's class.
class RenameDialog : public KernelDialogBase<QDialog> {
    Q_OBJECT

public:
    RenameDialog(const ObjectSet& objects, QWidget* parent);

    TextEdit* GetNameEdit() const { return m_nameEdit; }

    void accept() override;

private:
    ObjectSet m_objects;
    TextEdit* m_nameEdit;
};

}  // namespace mw::gui
