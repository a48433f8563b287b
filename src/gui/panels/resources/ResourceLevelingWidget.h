#pragma once

#include <QWidget>

#include "gui/foundation/KernelWidgetBase.h"
#include "gui/tables/KernelTableWidget.h"

class QCheckBox;

namespace mw::gui {

/// The project's resources with what levelling may do with each: whether it takes part
/// ("Can Level", only with a maximum while automatic levelling is on) and how many of its
/// units may work at once ("Max Units"). Edits go into the open transaction; the table has
/// no context menu and Delete does nothing.
class ResourcesTable : public KernelTableWidget {
public:
    enum Column : int { ResourceColumn = 0, CanLevelColumn = 1, MaxUnitsColumn = 2 };

    explicit ResourcesTable(QWidget* parent);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void Update() override;
    void OnDeletePressed() override;
    void OnItemChanged(int row, int column) override;
};

/// The page of the project's resource levelling: automatic levelling, levelling within the
/// total float only, and the resources table. It opens no transaction of its own: its edits
/// belong to the transaction of the dialog that shows it.
class ResourceLevelingWidget : public KernelWidgetBase<QWidget> {
    Q_OBJECT

public:
    explicit ResourceLevelingWidget(QWidget* parent);
    ~ResourceLevelingWidget() override;

    void Update() override;

    QCheckBox& GetAutoLevelCheckBox() const { return *m_autoLevelCheckBox; }
    QCheckBox& GetWithinFloatCheckBox() const { return *m_withinFloatCheckBox; }
    ResourcesTable& GetResourcesTable() const { return *m_resourcesTable; }

private:
    QCheckBox* m_autoLevelCheckBox;
    QCheckBox* m_withinFloatCheckBox;
    ResourcesTable* m_resourcesTable;
};

}  // namespace mw::gui
