/*
 * Keeps three things in step for one object class: the project's objects, the rows of the tree and
 * the hand picks held by the object filter. Update clears the rows and m_listed together and
 * refills both through the recursive AddRows. The handlers write to the filter, never to the rows,
 * and then request an update, so the check boxes show what the filter holds. m_objectFilter is
 * null while the class has no object filter, which the enable box shows as unchecked.
 */
#include "gui/panels/filters/ObjectFilterWidget.h"

#include <unordered_set>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "domain/core/Object.h"
#include "domain/project/Project.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/filters/AdvancedFilterDialog.h"
#include "gui/tables/ItemDelegate.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// The values are column indexes and follow the order of the header labels set in the constructor.
enum Column : int { NameColumn = 0, IncludeColumn = 1, ExcludeColumn = 2, PresentColumn = 3 };
// Handed to SetAllCherries as a plain int, because the header declares that parameter without
// knowing this enum.
enum CherryMode : int { Include = 0, Exclude = 1, Remove = 2 };

// Reads back the object that AddRows stored in the name column under Qt::UserRole; the other
// columns do not carry it.
domain::Object* GetRowObject(const QTreeWidgetItem& item)
{
    return ToObject(item.data(NameColumn, Qt::UserRole));
}

void DestroyCriterion(presentation::ObjectFilter& objectFilter)
{
    if (presentation::Criterion* criterion = objectFilter.GetCriterion()) {
        criterion->Destroy();
    }
}

}  // namespace

ObjectFilterWidget::ObjectFilterWidget(presentation::Filter& filter, const serialization::ClassIdType& classId,
                                       QWidget* parent)
    : KernelWidgetBase<QWidget>(parent), m_filter(&filter), m_objectFilter(filter.GetFilterForClass(classId)),
      m_enableBox(new QGroupBox(tr("Enable"), this)), m_tree(new QTreeWidget(m_enableBox)), m_classId(classId)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_enableBox);
    m_enableBox->setCheckable(true);
    // Set before toggled is connected, so showing the initial state does not run OnEnableToggled
    // and change the filter.
    m_enableBox->setChecked(m_objectFilter != nullptr);
    connect(m_enableBox, &QGroupBox::toggled, this, &ObjectFilterWidget::OnEnableToggled);

    auto* inner = new QHBoxLayout(m_enableBox);
    inner->addWidget(m_tree);
    auto* buttons = new QVBoxLayout;
    inner->addLayout(buttons);

    m_tree->setHeaderLabels({tr("Name"), tr("Include"), tr("Exclude"), tr("Present")});
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    for (const int column : {IncludeColumn, ExcludeColumn, PresentColumn}) {
        m_tree->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    auto* delegate = new ItemDelegate(m_tree);
    delegate->m_editable = false;
    m_tree->setItemDelegate(delegate);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked);
    m_tree->setUniformRowHeights(true);
    // itemChanged reports changes made by code as well as by the user, which is why Update blocks
    // the tree's signals while it fills the rows.
    connect(m_tree, &QTreeWidget::itemChanged, this, &ObjectFilterWidget::OnItemChanged);

    const auto addButton = [this, buttons](const QString& text, void (ObjectFilterWidget::*slot)()) {
        auto* button = new QPushButton(text, m_enableBox);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, slot] {
            // Qt's frames between the click and the slot are not exception safe.
            RunCommand([this, slot] { (this->*slot)(); });
        });
    };
    addButton(tr("Include all"), &ObjectFilterWidget::OnIncludeAll);
    addButton(tr("Exclude all"), &ObjectFilterWidget::OnExcludeAll);
    addButton(tr("Clear"), &ObjectFilterWidget::OnClear);
    addButton(tr("Advanced..."), &ObjectFilterWidget::OnAdvanced);
    buttons->addStretch();
    Update();
}

void ObjectFilterWidget::Update()
{
    // Rows are attached to the tree before their texts and check states are set, so without the
    // blocker each setter would reach OnItemChanged and write picks into the filter.
    const QSignalBlocker blocker(m_tree);
    m_tree->clear();
    m_listed.clear();
    if (const domain::Project* project = GetProject()) {
        const Collator collator;
        AddRows(*project, nullptr, collator);
    }
    m_tree->expandAll();
}

// parentRow is the row of the nearest listed ancestor, or null at the top level. An object of
// another class gets no row but is still descended into, so with A1 > B1 > A2 and only A listed,
// the row of A2 hangs directly under that of A1.
void ObjectFilterWidget::AddRows(const domain::Object& parent, QTreeWidgetItem* parentRow, const Collator& collator)
{
    // Only children that are rows or may hold rows are sorted: naming the leaves of other
    // classes (hauls, dependencies) would cost more than the whole page.
    std::vector<const domain::Object*> sorted;
    for (const domain::Object* child : parent.children()) {
        if (child->GetClassId() == m_classId || !child->children().empty()) {
            sorted.push_back(child);
        }
    }
    collator.Sort(sorted);
    for (const domain::Object* child : sorted) {
        QTreeWidgetItem* childParentRow = parentRow;
        if (child->GetClassId() == m_classId) {
            // m_listed hands out mutable objects through GetListedObjects, while children are
            // walked as const here.
            auto* object = const_cast<domain::Object*>(child);
            auto* row = parentRow != nullptr ? new QTreeWidgetItem(parentRow) : new QTreeWidgetItem(m_tree);
            row->setIcon(NameColumn, GetClassIcon(m_classId, true));
            row->setText(NameColumn, child->IsInvisible() ? tr("(None)") : QString::fromStdString(collator.GetName(*child)));
            row->setData(NameColumn, Qt::UserRole, MakeObjectItemVariant(child));
            row->setFlags(row->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
            // Without an object filter both boxes stay unchecked and the present mark is left out;
            // the rows themselves are still built.
            const bool included = m_objectFilter != nullptr && m_objectFilter->IsIncluded(child);
            const bool excluded = m_objectFilter != nullptr && m_objectFilter->IsExcluded(child);
            row->setCheckState(IncludeColumn, included ? Qt::Checked : Qt::Unchecked);
            row->setCheckState(ExcludeColumn, excluded ? Qt::Checked : Qt::Unchecked);
            if (m_objectFilter != nullptr && m_objectFilter->IsPresent(*child)) {
                row->setText(PresentColumn, QString(QChar(0x2713)));
            }
            m_listed.push_back(object);
            // An invisible object's children stand beside its "(None)" row.
            if (!child->IsInvisible()) {
                childParentRow = row;
            }
        }
        AddRows(*child, childParentRow, collator);
    }
}

// Switching on creates an object filter and registers it for the class; switching off destroys the
// current one. Switching off with none present changes nothing.
void ObjectFilterWidget::OnEnableToggled(bool on)
{
    RunCommand([this, on] {
        if (on) {
            auto* objectFilter = new presentation::ObjectFilter(*m_filter);
            objectFilter->NotifyCreated();
            m_filter->SetFilterForClass(m_classId, objectFilter);
            m_objectFilter = objectFilter;
        } else if (m_objectFilter != nullptr) {
            // The member is cleared before Destroy, so GetObjectFilter does not return the object
            // while it is being taken down.
            presentation::ObjectFilter* objectFilter = m_objectFilter;
            m_objectFilter = nullptr;
            objectFilter->Destroy();
        }
    });
    // A refused change shows the filter as it is.
    const QSignalBlocker blocker(m_enableBox);
    // Read again from the filter whatever the command did, so member and check box agree with it.
    // The blocker keeps setChecked from starting this handler a second time.
    m_objectFilter = m_filter->GetFilterForClass(m_classId);
    m_enableBox->setChecked(m_objectFilter != nullptr);
    RequestUpdate();
}

void ObjectFilterWidget::OnItemChanged(QTreeWidgetItem* item, int column)
{
    // Text changes in the name and present columns also arrive here and are not picks.
    if (m_objectFilter == nullptr || (column != IncludeColumn && column != ExcludeColumn)) {
        return;
    }
    // A set, because the changed row is often one of the selected rows too and should be handled
    // once.
    std::unordered_set<const domain::Object*> objects;
    if (const domain::Object* object = GetRowObject(*item)) {
        objects.insert(object);
    }
    for (const QTreeWidgetItem* selected : m_tree->selectedItems()) {
        if (const domain::Object* object = GetRowObject(*selected)) {
            objects.insert(object);
        }
    }
    // The new state of the changed row decides for all collected objects, whatever their own boxes
    // showed before.
    const bool checked = item->checkState(column) == Qt::Checked;
    RunCommand([&] {
        for (const domain::Object* object : objects) {
            if (checked) {
                m_objectFilter->SetCherry(object, column == IncludeColumn);
            } else {
                // Unchecking removes the pick whichever column it was in. Clearing Include on one
                // row while an excluded row is selected therefore drops that exclusion as well.
                m_objectFilter->RemoveCherry(object);
            }
        }
    });
    RequestUpdate();
}

void ObjectFilterWidget::SetAllCherries(int mode)
{
    // Needs an existing object filter. The buttons that lead here sit in the enable box, and Qt
    // disables the children of an unchecked group box.
    ASSERT(m_objectFilter);
    for (const domain::Object* object : m_listed) {
        if (mode == Remove) {
            m_objectFilter->RemoveCherry(object);
        } else {
            // Only Include and Exclude reach this branch, so a mode other than Include means
            // exclude.
            m_objectFilter->SetCherry(object, mode == Include);
        }
    }
    DestroyCriterion(*m_objectFilter);
    RequestUpdate();
}

void ObjectFilterWidget::OnIncludeAll()
{
    SetAllCherries(Include);
}

void ObjectFilterWidget::OnExcludeAll()
{
    SetAllCherries(Exclude);
}

void ObjectFilterWidget::OnClear()
{
    SetAllCherries(Remove);
}

void ObjectFilterWidget::OnAdvanced()
{
    ASSERT(m_objectFilter);
    {
        AdvancedFilterDialog dialog(*m_objectFilter, m_classId, this);
        // A cancelled dialog throws and leaves before the update.
        dialog.exec();
    }
    RequestUpdate();
}

}  // namespace mw::gui
