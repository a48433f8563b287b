#pragma once

#include <vector>

#include <QWidget>

#include "gui/foundation/KernelWidgetBase.h"

namespace mw::domain {
class Project;
}

namespace mw::gui {

class ObjectTextEdit;

/// The project's patterns of automatic names, one single-line field editor per class
/// family (objects, tasks, intersections, hauls, dependencies, baselines), each offering
/// the fields of its class. Every change is stored at once as "Changed: <pattern>".
/// Does not take ownership of the project, which outlives the page.
class DefaultNamesWidget : public KernelWidgetBase<QWidget> {
    Q_OBJECT

public:
    DefaultNamesWidget(domain::Project& project, QWidget* parent);

    /// Every editor shows its pattern again, in row order.
    void Update() override;

    /// The editors in row order.
    const std::vector<ObjectTextEdit*>& GetEditors() const { return m_editors; }

private:
    std::vector<ObjectTextEdit*> m_editors;
};

}  // namespace mw::gui
