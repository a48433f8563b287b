#include "gui/panels/settings/ResourceSelectionWidget.h"

#include <unordered_set>

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "domain/project/Project.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/Help.h"
#include "presentation/views/ResourceGraphViewSettings.h"

namespace mw::gui {

ResourceSelectionWidget::ResourceSelectionWidget(presentation::ResourceGraphViewSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(&settings), m_list(new QListWidget(this))
{
    SetHelpTopic(*this, ViewsResourceView);
    auto* selectAll = new QPushButton(tr("Select all"), this);
    auto* clear = new QPushButton(tr("Clear selection"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(selectAll);
    buttons->addWidget(clear);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_list);
    connect(selectAll, &QPushButton::clicked, this, [this] { RunCommand([this] { SetAll(true); }); });
    connect(clear, &QPushButton::clicked, this, [this] { RunCommand([this] { SetAll(false); }); });
    connect(m_list, &QListWidget::itemChanged, this, &ResourceSelectionWidget::OnItemChanged);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Update();
}

void ResourceSelectionWidget::Update()
{
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    const domain::Project* project = GetProject();
    if (project == nullptr) {
        return;
    }
    std::unordered_set<const domain::Object*> objects;
    for (const domain::Resource* resource : project->GetResources()) {
        objects.insert(resource);
    }
    for (const domain::HaulResource* haulResource : project->GetHaulResources()) {
        objects.insert(haulResource);
    }
    for (const domain::Object* object : SortObjectsByName(objects)) {
        auto* item = new QListWidgetItem(QString::fromStdString(object->GetName()), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_settings->HasResource(object) ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, MakeObjectItemVariant(object));
    }
}

void ResourceSelectionWidget::OnItemChanged(QListWidgetItem* item)
{
    const bool checked = item->checkState() == Qt::Checked;
    QList<QListWidgetItem*> items = m_list->selectedItems();
    if (!items.contains(item)) {
        items = {item};
    }
    RunCommand([&] {
        for (const QListWidgetItem* target : items) {
            const domain::Object* object = ToObject(target->data(Qt::UserRole));
            checked ? m_settings->AddResource(object) : m_settings->RemoveResource(object);
        }
    });
    // Not at once: the list is still inside the change of the item.
    QMetaObject::invokeMethod(this, &ResourceSelectionWidget::Update, Qt::QueuedConnection);
}

void ResourceSelectionWidget::SetAll(bool on)
{
    presentation::ResourceGraphViewSettings::ResourceSet objects;
    if (on) {
        for (int row = 0; row < m_list->count(); ++row) {
            objects.insert(ToObject(m_list->item(row)->data(Qt::UserRole)));
        }
    }
    m_settings->resources.Set(objects);
    Update();
}

}  // namespace mw::gui
