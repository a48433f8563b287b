#pragma once

#include <QDialog>

#include "gui/services/DialogBase.h"
#include "serialization/Types.h"

namespace mw::presentation {
class ObjectFilter;
}

namespace mw::gui {

/// Stand-in for the "Advanced Filter" dialog, a kernel dialog over the criterion tree of an
/// object filter. It edits nothing yet, so it can only be cancelled: its exec throws the
/// user's cancellation and leaves the object filter as it was. Does not take ownership.
class AdvancedFilterDialog : public KernelDialogBase<QDialog> {
    Q_OBJECT

public:
    AdvancedFilterDialog(presentation::ObjectFilter& objectFilter, const serialization::ClassIdType& classId,
                         QWidget* parent);

    presentation::ObjectFilter& GetObjectFilter() const { return *m_objectFilter; }
    const serialization::ClassIdType& GetClassId() const { return m_classId; }

private:
    presentation::ObjectFilter* m_objectFilter;
    serialization::ClassIdType m_classId;
};

}  // namespace mw::gui
