#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QWidget>

#include "geometry/CoordinateSystemManager.h"
#include "gui/foundation/KernelWidgetBase.h"

class QGroupBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace mw::domain {
class Project;
}

namespace mw::gui {

/// The known coordinate systems ordered by identifier in natural order, case ignored
/// ("EPSG:2056" before "EPSG:21781").
std::vector<std::pair<std::string, geometry::CoordinateSystemInfo>> SortCoordinateSystems(
    const geometry::CoordinateSystems& systems);

/// The page on which the project's coordinate system is chosen from PROJ's list (filtered
/// by text) or typed as "authority:code"; each choice is one step. GUI thread only.
class CoordinateSystemWidget : public KernelWidgetBase<QWidget> {
    Q_OBJECT

public:
    /// The project is not owned.
    CoordinateSystemWidget(domain::Project& project, QWidget* parent);
    ~CoordinateSystemWidget() override;

    void Update() override;
    void Populate();
    void OnUseToggled(bool checked);
    void OnFilterChanged();
    void OnItemClicked(QTreeWidgetItem* item, int column);
    void Apply();

    QLineEdit* GetFilterEdit() const { return m_filterEdit; }
    QTreeWidget* GetTree() const { return m_tree; }
    QLineEdit* GetSelectedEdit() const { return m_selectedEdit; }
    QGroupBox* GetUseGroup() const { return m_useGroup; }

private:
    domain::Project* m_project = nullptr;
    QLineEdit* m_filterEdit = nullptr;
    QTreeWidget* m_tree = nullptr;
    QLineEdit* m_selectedEdit = nullptr;
    QGroupBox* m_useGroup = nullptr;
};

}  // namespace mw::gui
