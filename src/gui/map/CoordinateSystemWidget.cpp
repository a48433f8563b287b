/*
 * Lets the user choose the project's coordinate system from a sorted, filterable list or by typing
 * its identifier. A click in the list fills the edit field and then takes the same path as typing,
 * through Apply, which writes to the project in a transaction. An empty identifier stands for no
 * coordinate system, and unchecking the group stores it. Update goes the other way and shows the
 * project's current state.
 */
#include "gui/map/CoordinateSystemWidget.h"

#include <algorithm>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "domain/project/Project.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/WidgetUtils.h"

namespace mw::gui {

std::vector<std::pair<std::string, geometry::CoordinateSystemInfo>> SortCoordinateSystems(
    const geometry::CoordinateSystems& systems)
{
    std::vector<std::pair<std::string, geometry::CoordinateSystemInfo>> result(systems.begin(), systems.end());
    const Collator collator;
    // Stable, so identifiers that the collator holds equal keep the order they have in the input.
    std::stable_sort(result.begin(), result.end(),
                     [&](const auto& a, const auto& b) { return collator.Compare(a.first, b.first) < 0; });
    return result;
}

CoordinateSystemWidget::CoordinateSystemWidget(domain::Project& project, QWidget* parent)
    : KernelWidgetBase<QWidget>(parent), m_project(&project)
{
    auto* layout = new QVBoxLayout(this);
    m_useGroup = new QGroupBox(tr("Use coordinate system"), this);
    m_useGroup->setCheckable(true);
    m_useGroup->setChecked(!project.coordinateSystem().empty());
    // clicked comes from the user only, whereas toggled would also follow setChecked and run the
    // handler when the program sets the box.
    connect(m_useGroup, &QGroupBox::clicked, this,
            [this](bool checked) { RunBehindBarrier([&] { OnUseToggled(checked); }); });
    layout->addWidget(m_useGroup);

    auto* groupLayout = new QVBoxLayout(m_useGroup);
    m_filterEdit = new QLineEdit(m_useGroup);
    m_filterEdit->setPlaceholderText(tr("Filter coordinate systems"));
    connect(m_filterEdit, &QLineEdit::textChanged, this, [this] { RunBehindBarrier([this] { OnFilterChanged(); }); });
    groupLayout->addWidget(m_filterEdit);

    m_tree = new QTreeWidget(m_useGroup);
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Authority ID"), tr("Name")});
    m_tree->setRootIsDecorated(false);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        RunBehindBarrier([&] { OnItemClicked(item, column); });
    });
    groupLayout->addWidget(m_tree);
    // Needs the filter edit and the tree, which must both exist by now.
    Populate();

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Selected:"), m_useGroup));
    m_selectedEdit = new QLineEdit(QString::fromStdString(project.coordinateSystem()), m_useGroup);
    connect(m_selectedEdit, &QLineEdit::editingFinished, this, [this] { RunBehindBarrier([this] { Apply(); }); });
    row->addWidget(m_selectedEdit);
    groupLayout->addLayout(row);
}

CoordinateSystemWidget::~CoordinateSystemWidget() = default;

void CoordinateSystemWidget::Update()
{
    // The widgets only repeat what the project holds, so their signals are blocked while they are
    // filled. The filter text is left alone and outlasts the update.
    const QSignalBlocker groupBlocker(m_useGroup);
    const QSignalBlocker editBlocker(m_selectedEdit);
    m_useGroup->setChecked(!m_project->coordinateSystem().empty());
    m_selectedEdit->setText(QString::fromStdString(m_project->coordinateSystem()));
    Populate();
}

void CoordinateSystemWidget::Populate()
{
    m_tree->clear();
    const std::string& current = m_project->coordinateSystem();
    QList<QTreeWidgetItem*> items;
    QTreeWidgetItem* selected = nullptr;
    for (const auto& [id, info] : SortCoordinateSystems(geometry::CoordinateSystemManager::GetInstance().GetCoordinateSystems())) {
        auto* item = new QTreeWidgetItem({QString::fromStdString(id), QString::fromStdString(info.name)});
        items << item;
        if (id == current) {
            selected = item;
        }
    }
    m_tree->addTopLevelItems(items);
    // Selecting works only once the item is in the tree. An identifier that is not in the list
    // leaves nothing selected.
    if (selected != nullptr) {
        selected->setSelected(true);
        m_tree->setCurrentItem(selected);
    }
    // Rebuilt items know nothing of the filter, so it is applied again.
    FilterTreeWidget(*m_tree, m_filterEdit->text(), -1);
}

void CoordinateSystemWidget::OnUseToggled(bool checked)
{
    // Checking the box changes nothing in the project yet; that waits until a system is clicked or
    // typed.
    if (checked) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    m_project->coordinateSystem.Set(std::string());
    // Clearing by code does not emit editingFinished, so Apply does not start a second transaction
    // inside this one.
    m_selectedEdit->clear();
    transaction.Commit(tr("Disable coordinate system"));
}

void CoordinateSystemWidget::OnFilterChanged()
{
    FilterTreeWidget(*m_tree, m_filterEdit->text(), -1);
}

void CoordinateSystemWidget::OnItemClicked(QTreeWidgetItem* item, int)
{
    if (item == nullptr) {
        return;
    }
    // Column 0 holds the identifier, whichever column was clicked. Setting the text does not emit
    // editingFinished, hence the direct call of Apply.
    m_selectedEdit->setText(item->text(0));
    Apply();
}

void CoordinateSystemWidget::Apply()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // The text is stored as it stands, so it may name a system that the tree does not list.
    m_project->coordinateSystem.Set(m_selectedEdit->text().toStdString());
    transaction.Commit(tr("Change coordinate system"));
}

}  // namespace mw::gui
