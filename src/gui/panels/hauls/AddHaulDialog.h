#pragma once

#include <QDialog>

#include "gui/foundation/ViewTypes.h"
#include "gui/services/DialogBase.h"

namespace mw::domain {
class Task;
}

namespace mw::gui {

/// Stand-in: the new-haul dialog ("New Haul") with its source and destination preset. It
/// shows the two tasks and creates nothing yet: amounts, stations and the route, and the
/// step "New haul" that makes the haul, come with the haul dialogs.
class AddHaulDialog : public DialogBase<QDialog> {
    Q_OBJECT

public:
    /// No task preset.
    explicit AddHaulDialog(QWidget* parent);
    /// Both ends preset (either may be null); neither task is owned.
    AddHaulDialog(const domain::Task* source, const domain::Task* destination, QWidget* parent);
    /// Ends taken from a selection: the first task whose material can be a haul source, and
    /// the first other task whose material can be a haul destination.
    AddHaulDialog(const ObjectSet& selection, QWidget* parent);

    const domain::Task* GetSource() const { return m_source; }
    const domain::Task* GetDestination() const { return m_destination; }

private:
    const domain::Task* m_source;
    const domain::Task* m_destination;
};

}  // namespace mw::gui
