#pragma once

#include <QWidget>

#include "gui/foundation/KernelWidgetBase.h"

class QAction;
class QPoint;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace mw::domain {
class Material;
}

namespace mw::gui {

class ItemViewStateManager;

/// The suitabilities of a material: in to-mode the materials it may be hauled to, in
/// from-mode those it may be hauled from, each with its coefficient and the refined
/// materials a facility makes of it. Every change is a step of its own. The material is not
/// owned and must outlive the panel. GUI thread only.
class MaterialWidget : public KernelWidgetBase<QWidget> {
    Q_OBJECT

public:
    MaterialWidget(domain::Material& material, QWidget* parent);
    ~MaterialWidget() override;

    void Update() override;

    QTreeWidget* GetTree() const { return m_tree; }
    QRadioButton* GetToButton() const { return m_toButton; }
    QRadioButton* GetFromButton() const { return m_fromButton; }

private:
    bool IsToMode() const;
    void SetModeFromMassUsage();
    void OnModeClicked();
    void OnAdd();
    void OnAddRefined();
    void OnRemove();
    void OnItemDoubleClicked(QTreeWidgetItem* item, int column);
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnContextMenu(const QPoint& position);
    void OnSelectionChanged();
    /// The material of a row's first column; null for none.
    static domain::Material* GetRowMaterial(const QTreeWidgetItem* item);
    /// The partner of a refined row (its parent row's material); null for a partner row.
    static domain::Material* GetRowPartner(const QTreeWidgetItem* item);
    void SetLink(domain::Material& partner, double coefficient);
    void SetRefining(domain::Material& partner, domain::Material& refined, double coefficient);

    domain::Material& m_material;
    QRadioButton* m_toButton = nullptr;
    QRadioButton* m_fromButton = nullptr;
    QTreeWidget* m_tree = nullptr;
    ItemViewStateManager* m_stateManager = nullptr;
    QAction* m_addAction = nullptr;
    QAction* m_addRefinedAction = nullptr;
    QAction* m_removeAction = nullptr;
    bool m_updating = false;
};

}  // namespace mw::gui
