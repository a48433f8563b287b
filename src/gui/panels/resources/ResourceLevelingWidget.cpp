#include "gui/panels/resources/ResourceLevelingWidget.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <QCheckBox>
#include <QCoreApplication>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "domain/project/Project.h"
#include "domain/scheduling/Resource.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/Help.h"
#include "gui/widgets/NumberEdit.h"

namespace mw::gui {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::ResourceLevelingWidget", text);
}

}  // namespace

ResourcesTable::ResourcesTable(QWidget* parent)
    : KernelTableWidget({Tr("Resource"), Tr("Can Level"), Tr("Max Units")}, parent)
{
    // The column delegates are made once: each SetColumnType makes a new one.
    SetColumnType(ResourceColumn, qMetaTypeId<ObjectItem>());
    SetColumnClassIds(ResourceColumn, {domain::Resource::GetStaticClassId()});
    SetColumnType(MaxUnitsColumn, qMetaTypeId<NumberItem>());
}

void ResourcesTable::contextMenuEvent(QContextMenuEvent*) {}

void ResourcesTable::OnDeletePressed() {}

void ResourcesTable::Update()
{
    const domain::Project* project = GetProject();
    if (project == nullptr) {
        return;
    }
    const bool autoLevel = project->autoLevelResources.Get();
    const std::vector<domain::Resource*> resources = project->GetResources();
    std::vector<const domain::Object*> sorted(resources.begin(), resources.end());
    const Collator collator;
    collator.Sort(sorted);
    int row = 0;
    for (const domain::Object* object : sorted) {
        const auto& resource = static_cast<const domain::Resource&>(*object);
        SetObject(row, ResourceColumn, &resource);
        const bool levelable = autoLevel && resource.maxUnits.Get().has_value();
        SetData(row, CanLevelColumn, autoLevel && resource.canLevel.Get());
        SetEditable(row, CanLevelColumn, levelable);
        SetEnabled(row, CanLevelColumn, levelable);
        NumberItem maxUnits;
        maxUnits.type = NumberEdit::Integer;
        maxUnits.decimals = -1;
        if (const std::optional<int>& units = resource.maxUnits.Get()) {
            maxUnits.value = *units;
        }
        SetItemData(row, MaxUnitsColumn, maxUnits);
        ++row;
    }
}

void ResourcesTable::OnItemChanged(int row, int column)
{
    auto* resource = dynamic_cast<domain::Resource*>(ToObject(GetData(row, ResourceColumn)));
    if (resource == nullptr) {
        return;
    }
    if (column == MaxUnitsColumn) {
        const QVariant cell = GetData(row, MaxUnitsColumn);
        std::optional<double> value;
        if (cell.userType() == qMetaTypeId<NumberItem>()) {
            value = cell.value<NumberItem>().value;
        } else if (cell.isValid() && cell.canConvert<double>() && !cell.toString().isEmpty()) {
            value = cell.toDouble();
        }
        if (!value) {
            resource->maxUnits.Set(std::nullopt);
            return;
        }
        const double whole = std::trunc(*value);
        // The property holds a 32-bit number: a larger one is refused, the old maximum kept.
        if (!std::isfinite(whole) || whole > std::numeric_limits<int>::max() ||
            whole < std::numeric_limits<int>::min()) {
            throw Exception(Tr("The maximum number of units must be below %1.")
                                .arg(QString::number(std::numeric_limits<int>::max())));
        }
        resource->maxUnits.Set(static_cast<int>(whole));
    } else if (column == CanLevelColumn) {
        const QVariant cell = GetData(row, CanLevelColumn);
        resource->canLevel.Set(cell.userType() == QMetaType::Bool && cell.toBool());
    }
}

ResourceLevelingWidget::ResourceLevelingWidget(QWidget* parent)
    : KernelWidgetBase<QWidget>(parent),
      m_autoLevelCheckBox(new QCheckBox(Tr("Automatically level resources"), this)),
      m_withinFloatCheckBox(new QCheckBox(Tr("Level only within total float"), this)),
      m_resourcesTable(new ResourcesTable(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_autoLevelCheckBox);
    layout->addWidget(m_withinFloatCheckBox);
    layout->addWidget(m_resourcesTable);
    SetHelpTopic(*this, HowToSetResourceConstraintsAndResourceLeveling);
    connect(m_autoLevelCheckBox, &QCheckBox::stateChanged, this, [this] {
        if (domain::Project* project = GetProject()) {
            project->autoLevelResources.Set(m_autoLevelCheckBox->isChecked());
        }
        Update();
    });
    connect(m_withinFloatCheckBox, &QCheckBox::stateChanged, this, [this] {
        if (domain::Project* project = GetProject()) {
            project->levelWithinFloat.Set(m_withinFloatCheckBox->isChecked());
        }
        Update();
    });
    Update();
}

ResourceLevelingWidget::~ResourceLevelingWidget() = default;

void ResourceLevelingWidget::Update()
{
    const domain::Project* project = GetProject();
    const bool autoLevel = project != nullptr && project->autoLevelResources.Get();
    m_autoLevelCheckBox->setChecked(autoLevel);
    m_withinFloatCheckBox->setChecked(project != nullptr && project->GetLevelWithinFloat());
    m_withinFloatCheckBox->setEnabled(autoLevel);
    m_resourcesTable->ScheduleUpdate();
}

}  // namespace mw::gui
