/*
 * Lets the user decide, object by object, what goes from the imported project into the open one,
 * and then runs the import. The importer holds the decisions and the tree is a view of them: a
 * handler writes the user's change into the importer and calls Refresh, which rewrites the rows
 * from the importer's state. initializePage builds the importer first and the rows after it, since
 * the rows come from the importer's objects; until then the handlers return without effect. While
 * rows are being written m_updating is set, so that the tree's own change signals are not taken
 * for edits by the user. validatePage passes the policy and the dates to the importer, imports,
 * and on failure keeps the exception and ends the wizard.
 */
#include "ImportMappingPage.h"

#include <algorithm>
#include <array>
#include <functional>
#include <unordered_set>
#include <vector>

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUuid>
#include <QVBoxLayout>
#include <QWizard>

#include "date/Exception.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/ImageGraphicsItem.h"
#include "gui/tables/ItemDelegate.h"
#include "gui/widgets/DateTimeEdit.h"
#include "gui/widgets/ProgressDialog.h"
#include "importexport/projects/TavrikProjectImporter.h"
#include "presentation/graphics/Image.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

using importexport::TaskImportPolicy;
using importexport::TavrikProjectImporter;

// The last policy and dates are kept in the open project under these keys. The constructor reads
// them and the change handlers write them, so a renamed key no longer finds the values stored
// under the old one.
const QString kPolicyKey = QStringLiteral("ImportMappingPage/taskImportPolicy");
const QString kStartKey = QStringLiteral("ImportMappingPage/actualsStartTime");
const QString kFinishKey = QStringLiteral("ImportMappingPage/actualsFinishTime");

/// Object rows hold an object reference in column 0; class rows a class id.
bool IsObjectRow(const QTreeWidgetItem& item)
{
    // FillTree puts class rows directly under the tree and object rows somewhere below them, so
    // having a parent is enough to tell the two apart.
    return item.parent() != nullptr;
}

// For class rows only: an object row keeps an object reference in the same column and role, so
// callers test IsObjectRow first or walk the top level items.
serialization::ClassIdType GetRowClassId(const QTreeWidgetItem& item)
{
    return ToUuid(item.data(ImportMappingPage::NAME, Qt::UserRole).toUuid());
}

// Falls back to 0 decimals both without an open project and when the property yields no value.
int GetOpenProjectDecimals(const domain::Project* openProject)
{
    if (openProject == nullptr) {
        return 0;
    }
    return GetPropertyValue<int>(*openProject, QStringLiteral("decimalPlaces")).value_or(0);
}

QFont BoldFont(const QTreeWidget& tree)
{
    QFont font = tree.font();
    font.setBold(true);
    return font;
}

/// The object of the open project that `source` becomes: its mapping target,
/// itself when it is created anew, null when it is not imported.
const domain::Object* GetImportedAs(const TavrikProjectImporter& importer, const domain::Object* source)
{
    if (source == nullptr || !importer.m_objects.contains(source) || !importer.CanImport(*source)) {
        return nullptr;
    }
    // The result has three states: no value means the object is left out, a null pointer means it
    // is created anew, and any other pointer is the existing object it is merged into. Testing
    // only the pointer would mix up the first two.
    const std::optional<domain::Object*> mapping = importer.FindMapping(*source);
    if (!mapping) {
        return nullptr;
    }
    return *mapping != nullptr ? *mapping : source;
}

// Names the object as it will be called after the import. A task whose material "A" is mapped to
// "B" shows "B"; with the material created anew it shows "A"; with the material left out the cell
// stays empty, which tells the user that the link has no counterpart.
QString GetImportedName(const TavrikProjectImporter& importer, const domain::Object* source)
{
    const domain::Object* imported = GetImportedAs(importer, source);
    return imported != nullptr ? QString::fromStdString(imported->GetName()) : QString();
}

// Builds the value of a target cell. A null target leaves the object id unset and the text at
// "(Add)", the same text the constructor gives the delegate for its empty choice.
QVariant MakeTargetItem(const domain::Object& source, const domain::Object* target)
{
    ObjectItem item;
    item.classId = source.GetClassId();
    item.flags = 1;
    item.text = ImportMappingPage::tr("(Add)");
    if (target != nullptr) {
        item.objectId = target->GetObjectId();
        // The null calendar, onto which a Microsoft Project file's "24h" calendar goes, reads
        // as its name: a cell shows an invisible object's item by the item's own text.
        if (target->IsInvisible()) {
            item.text = QString::fromStdString(target->GetName());
        }
    }
    return QVariant::fromValue(item);
}

/// Location, material and task first, then by plural display name.
int GetClassRank(const serialization::ClassIdType& classId)
{
    // Classes beyond the first three share rank 3, and FillTree then orders them by name.
    if (classId == domain::Location::GetStaticClassId()) {
        return 0;
    }
    if (classId == domain::Material::GetStaticClassId()) {
        return 1;
    }
    if (classId == domain::Task::GetStaticClassId()) {
        return 2;
    }
    return 3;
}

}  // namespace

ImportMappingPage::ImportMappingPage(domain::Project& project, QWidget* parent)
    : QWizardPage(parent), m_project(project)
{
    setTitle(tr("Map imported data to project data"));
    auto* layout = new QVBoxLayout(this);

    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_checkAll = toolBar->addAction(MakeIcon(QStringLiteral("check_box.png")), tr("Check all"));
    m_uncheckAll = toolBar->addAction(MakeIcon(QStringLiteral("check_box_uncheck.png")), tr("Uncheck all"));
    ConnectCommand(m_checkAll, this, [this] { CheckAll(); });
    ConnectCommand(m_uncheckAll, this, [this] { UncheckAll(); });
    layout->addWidget(toolBar);

    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(5);
    m_tree->setHeaderHidden(true);
    // The views' own triggers are off, so an editor opens only through OnItemDoubleClicked. Item
    // flags hold for a whole row; without this the detail columns of an importable row could be
    // edited too.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_tree->header()->setStretchLastSection(false);
    auto* delegate = new ItemDelegate(m_tree);
    delegate->SetNoneText(tr("(Add)").toStdString());
    m_tree->setItemDelegateForColumn(TARGET, delegate);
    connect(m_tree, &QTreeWidget::itemChanged, this, &ImportMappingPage::OnItemChanged);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &ImportMappingPage::OnItemDoubleClicked);
    layout->addWidget(m_tree, 1);

    auto* group = new QGroupBox(tr("Task import policy"), this);
    auto* grid = new QGridLayout(group);
    m_policyButtons[0] = new QRadioButton(tr("Normal"), group);
    m_policyButtons[1] = new QRadioButton(tr("Update existing quantities"), group);
    m_policyButtons[2] = new QRadioButton(tr("Import as actuals"), group);
    m_startEdit = CreateDateEdit(group);
    m_finishEdit = CreateDateEdit(group);
    grid->addWidget(m_policyButtons[0], 0, 0);
    grid->addWidget(m_policyButtons[1], 2, 0);
    grid->addWidget(m_policyButtons[2], 3, 0);
    grid->addWidget(new QLabel(tr("Start:"), group), 3, 1);
    grid->addWidget(m_startEdit, 3, 2);
    grid->addWidget(new QLabel(tr("Finish:"), group), 3, 3);
    grid->addWidget(m_finishEdit, 3, 4);
    grid->setColumnStretch(5, 1);
    layout->addWidget(group);

    const domain::Project* openProject = GetProject();
    int policy = 0;
    if (openProject != nullptr) {
        policy = GetDefaultPropertyValue(*openProject, kPolicyKey, 0).toInt();
        const QVariant start = GetDefaultPropertyValue(*openProject, kStartKey, QVariant());
        const QVariant finish = GetDefaultPropertyValue(*openProject, kFinishKey, QVariant());
        if (start.isValid()) {
            m_startEdit->SetDateTime(start.toDateTime().toUTC());
        }
        if (finish.isValid()) {
            m_finishEdit->SetDateTime(finish.toDateTime().toUTC());
        }
    }
    // A stored value outside 0 to 2 falls back to the first button: with 7, button 0 is checked
    // and both date edits are disabled. The saved state is applied before the signals are
    // connected, so that loading it does not write it back.
    m_policyButtons[policy == 1 || policy == 2 ? policy : 0]->setChecked(true);
    m_startEdit->setEnabled(policy == 2);
    m_finishEdit->setEnabled(policy == 2);
    for (int i = 0; i < 3; ++i) {
        connect(m_policyButtons[i], &QRadioButton::toggled, this,
                [this, i](bool checked) { OnPolicyToggled(i, checked); });
    }
    // An invalid date is stored as an empty variant, which the constructor skips on reading, so a
    // cleared date stays cleared. Dates are written in UTC and converted to UTC again when read.
    const auto storeDate = [](DateTimeEdit* edit, const QString& key) {
        if (const domain::Project* open = GetProject()) {
            const QDateTime value = edit->GetQDateTime();
            SetDefaultPropertyValue(*open, key, value.isValid() ? QVariant(value.toUTC()) : QVariant());
        }
    };
    // The lambda holds its own copy of storeDate, which is a local of the constructor and gone by
    // the time the signal arrives.
    connect(m_startEdit, &DateTimeEdit::DateChanged, this, [=, this] { storeDate(m_startEdit, kStartKey); });
    connect(m_finishEdit, &DateTimeEdit::DateChanged, this, [=, this] { storeDate(m_finishEdit, kFinishKey); });
}

ImportMappingPage::~ImportMappingPage() = default;

QRadioButton& ImportMappingPage::GetPolicyButton(int policy) const
{
    ASSERT(policy >= 0 && policy < 3);
    return *m_policyButtons[policy];
}

// The search starts at 1 because 0 is also the answer when neither of the other buttons is
// checked. The number is the button's index, the stored setting and the value cast to the
// importer's policy, so the three must stay in step.
int ImportMappingPage::GetCheckedPolicy() const
{
    for (int i = 1; i < 3; ++i) {
        if (m_policyButtons[i]->isChecked()) {
            return i;
        }
    }
    return 0;
}

void ImportMappingPage::initializePage()
{
    domain::Project* openProject = GetProject();
    ASSERT(openProject);
    // Choices made with an earlier importer are dropped with it. The remembered targets are raw
    // pointers keyed by source object, and they must not carry over into a new round of mapping.
    m_importer.reset();
    m_leftOutTargets.clear();
    m_importer = std::make_unique<TavrikProjectImporter>(*openProject, m_project);
    FillTree();
    Refresh();
}

// Builds the rows from the importer's objects: one class row for each class present, with its
// objects nested below. Check marks, targets and detail values are left to RefreshRow, so Refresh
// has to follow.
void ImportMappingPage::FillTree()
{
    m_materialQuantities.clear();
    using Group = std::vector<const domain::Object*>;
    std::unordered_map<serialization::ClassIdType, Group, serialization::ObjectIdHash> groups;
    for (const domain::Object* object : m_importer->m_objects) {
        groups[object->GetClassId()].push_back(object);
        if (const auto* task = dynamic_cast<const domain::Task*>(object)) {
            // Sums the task quantities per material in the same pass, for the material rows to
            // show. Tasks of 10 and 5 on one material give 15; a task without a quantity adds 0.
            m_materialQuantities[task->GetMaterial()] += task->GetQuantity().value_or(0.0);
        }
    }

    Collator collator;
    std::vector<serialization::ClassIdType> classIds;
    classIds.reserve(groups.size());
    for (const auto& entry : groups) {
        classIds.push_back(entry.first);
    }
    std::sort(classIds.begin(), classIds.end(), [&](const auto& a, const auto& b) {
        const int rankA = GetClassRank(a);
        const int rankB = GetClassRank(b);
        if (rankA != rankB) {
            return rankA < rankB;
        }
        return collator.Compare(GetClassName(a, true), GetClassName(b, true)) < 0;
    });

    // Every text, icon and flag set below makes the tree emit itemChanged. The flag stops
    // OnItemChanged from reading those as edits and writing them into the importer.
    m_updating = true;
    m_tree->clear();
    const QFont bold = BoldFont(*m_tree);
    for (const serialization::ClassIdType& classId : classIds) {
        Group& group = groups[classId];
        auto* classRow = new QTreeWidgetItem(m_tree);
        classRow->setText(NAME, GetClassName(classId, true));
        classRow->setFont(NAME, bold);
        classRow->setIcon(NAME, MakeIcon(QStringLiteral("folder.png")));
        classRow->setData(NAME, Qt::UserRole, ToQUuid(classId));
        classRow->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        QStringList headings;
        if (classId == domain::Material::GetStaticClassId()) {
            headings = {tr("Quantity")};
        } else if (classId == domain::Task::GetStaticClassId()) {
            headings = {tr("Material"), tr("Quantity"), tr("Location")};
        } else if (classId == presentation::Image::GetStaticClassId()) {
            headings = {tr("Preview")};
        }
        for (int i = 0; i < headings.size(); ++i) {
            classRow->setText(DETAIL1 + i, headings[i]);
            classRow->setFont(DETAIL1 + i, bold);
        }

        // Children by their parent within the group; roots under the class row.
        const std::unordered_set<const domain::Object*> members(group.begin(), group.end());
        std::unordered_map<const domain::Object*, Group> children;
        for (const domain::Object* object : group) {
            const domain::Object* parentObject = object->parent();
            // An object whose parent belongs to another class group, or that has no parent, goes
            // under the null key and so becomes a root. Without this fallback it would have no row
            // at all.
            children[members.contains(parentObject) ? parentObject : nullptr].push_back(object);
        }
        for (auto& entry : children) {
            collator.Sort(entry.second);
        }
        const QIcon& icon = GetClassIcon(classId);
        std::vector<std::pair<QTreeWidgetItem*, const domain::Object*>> pending;
        for (const domain::Object* root : children[nullptr]) {
            pending.emplace_back(classRow, root);
        }
        // Depth first, each level in sorted order: take from the front of a
        // reversed stack.
        std::reverse(pending.begin(), pending.end());
        while (!pending.empty()) {
            const auto [parentRow, object] = pending.back();
            pending.pop_back();
            auto* row = new QTreeWidgetItem(parentRow);
            row->setText(NAME, QString::fromStdString(object->GetName()));
            row->setIcon(NAME, icon);
            // The reference is resolved against the imported project whenever the row is read, so
            // the row's text may change without losing its object.
            row->setData(NAME, Qt::UserRole, MakeObjectItemVariant(object));
            if (const auto found = children.find(object); found != children.end()) {
                // Children are pushed last to first, so the first is popped next. With roots A and
                // B, where A has children A1 and A2, rows are created as A, A1, A2, B. A new row
                // is appended to its parent, so creation order is display order, and a parent row
                // exists before its children need it.
                for (auto child = found->second.rbegin(); child != found->second.rend(); ++child) {
                    pending.emplace_back(row, *child);
                }
            }
        }
    }
    m_tree->expandAll();
    m_updating = false;
}

// Rewrites all rows, not just the edited one, because a change reaches further than its row:
// mapping a material also changes the material name shown by the tasks that use it.
void ImportMappingPage::Refresh()
{
    if (m_updating || !m_importer) {
        return;
    }
    m_updating = true;
    RowContext context;
    // Values that are the same for every row are fetched once here and not again per row. Targets
    // of tasks are shown under policy 0 only.
    context.tasksMapped = GetCheckedPolicy() == 0;
    const domain::Project* openProject = GetProject();
    context.decimals = GetOpenProjectDecimals(openProject);
    if (openProject != nullptr) {
        context.lengthUnit = openProject->lengthUnit();
    }
    bool anyChecked = false;
    bool anyUnchecked = false;
    for (QTreeWidgetItemIterator it(m_tree); *it != nullptr; ++it) {
        // The conditional yields one of the two flags itself, and that one is set. One checked row
        // among three leaves both flags true, so both commands are enabled; with all rows checked
        // only the uncheck command is.
        RefreshRow(**it, context);
        (((*it)->checkState(NAME) == Qt::Checked) ? anyChecked : anyUnchecked) = true;
    }
    // Commands, not states: each is offered only where it would change a row.
    m_checkAll->setEnabled(anyUnchecked);
    m_uncheckAll->setEnabled(anyChecked);
    const bool actuals = GetCheckedPolicy() == 2;
    m_startEdit->setEnabled(actuals);
    m_finishEdit->setEnabled(actuals);
    m_updating = false;
}

void ImportMappingPage::RefreshRow(QTreeWidgetItem& item, const RowContext& context)
{
    if (!IsObjectRow(item)) {
        // A class row's mark shows the importer's copy setting for that class and is not derived
        // from the marks of its objects.
        item.setCheckState(NAME, m_importer->IsCopyEnabled(GetRowClassId(item)) ? Qt::Checked : Qt::Unchecked);
        return;
    }
    const domain::Object* object = ToObject(item.data(NAME, Qt::UserRole), &m_project);
    if (object == nullptr) {
        return;
    }
    const bool importable = m_importer->CanImport(*object);
    // A row that cannot be imported is left without the enabled flag, so the user can neither
    // toggle nor edit it.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    if (importable) {
        flags |= Qt::ItemIsEnabled | Qt::ItemIsEditable;
    }
    item.setFlags(flags);
    const std::optional<domain::Object*> mapping = m_importer->FindMapping(*object);
    // A mapping alone does not check the row: the object must also be importable. CheckAll gives
    // every object a mapping, including those that cannot be imported, and they still show
    // unchecked.
    item.setCheckState(NAME, importable && mapping ? Qt::Checked : Qt::Unchecked);

    const QLocale& locale = context.locale;
    const int decimals = context.decimals;
    const auto* task = dynamic_cast<const domain::Task*>(object);
    if (const auto* material = dynamic_cast<const domain::Material*>(object)) {
        const auto quantity = m_materialQuantities.find(material);
        const double sum = quantity != m_materialQuantities.end() ? quantity->second : 0.0;
        item.setText(DETAIL1, ToString(sum, locale, decimals, false) + QLatin1Char(' ') +
                                  QString::fromStdString(material->unit()));
    } else if (task != nullptr) {
        item.setText(DETAIL1, GetImportedName(*m_importer, task->GetMaterial()));
        item.setText(DETAIL2, ToString(task->get_quantity_u(), locale, decimals, false));
        QString location = GetImportedName(*m_importer, task->location());
        const std::optional<double> start = task->GetStartStation();
        const std::optional<double> end = task->GetEndStation();
        // One known station is enough for the range to be shown; the missing side stays blank, as
        // in "Name (start - )". With neither, the location name stands alone.
        if (start || end) {
            const std::string& lengthUnit = context.lengthUnit;
            const auto length = [&](const std::optional<double>& station) {
                return station ? ToString(domain::Quantity(*station, lengthUnit), locale, decimals, false) : QString();
            };
            location += QStringLiteral(" (%2 - %3)").arg(length(start), length(end));
        }
        item.setText(DETAIL3, location);
    } else if (const auto* image = dynamic_cast<const presentation::Image*>(object)) {
        // The previews do not change while the page is shown: made once per row.
        if (item.icon(DETAIL1).isNull()) {
            item.setIcon(DETAIL1, QIcon(ImageGraphicsItem::MakePreviewPixmap(*image, 16, 16)));
            item.setToolTip(DETAIL1, QStringLiteral("<img src='%1'>")
                                         .arg(ToDataUrl(ImageGraphicsItem::MakePreviewPixmap(*image, 128, 128))));
        }
    }

    // Only the cell is emptied. The task's mapping stays in the importer and shows again when the
    // user returns to policy 0.
    if (task != nullptr && !context.tasksMapped) {
        item.setData(TARGET, Qt::EditRole, QVariant());
    } else if (mapping) {
        item.setData(TARGET, Qt::EditRole, MakeTargetItem(*object, *mapping));
    } else {
        item.setData(TARGET, Qt::EditRole, QVariant());
    }
}

// Carries one edit over to the changed row and all other selected rows, then refreshes. The
// importer is changed first, because Refresh overwrites the rows with what it finds there.
void ImportMappingPage::OnItemChanged(QTreeWidgetItem* item, int column)
{
    if (m_updating || item == nullptr || !m_importer) {
        return;
    }
    std::vector<QTreeWidgetItem*> affected{item};
    for (QTreeWidgetItem* selected : m_tree->selectedItems()) {
        if (selected != item) {
            affected.push_back(selected);
        }
    }
    // Null stands for a class row as well as for a reference that does not resolve, which is why
    // the check mark branch tests IsObjectRow again before it reads a class id.
    const auto objectOf = [this](const QTreeWidgetItem& row) -> domain::Object* {
        return IsObjectRow(row) ? ToObject(row.data(NAME, Qt::UserRole), &m_project) : nullptr;
    };
    if (column == TARGET) {
        // Targets live in the open project and row objects in the imported one, so the two lookups
        // use different projects.
        domain::Object* target = ToObject(item->data(TARGET, Qt::EditRole), GetProject());
        for (QTreeWidgetItem* row : affected) {
            if (const domain::Object* object = objectOf(*row)) {
                // A target is taken only by rows of its own class. For a row of another class the
                // mapping becomes null, which means created anew and not left out.
                const bool fits = target != nullptr && target->GetClassId() == object->GetClassId();
                m_importer->SetMapping(*object, fits ? target : nullptr);
            }
        }
    } else if (column == NAME) {
        const bool checked = item->checkState(NAME) == Qt::Checked;
        for (QTreeWidgetItem* row : affected) {
            if (const domain::Object* object = objectOf(*row)) {
                if (checked) {
                    TakeIn(*object);
                } else {
                    LeaveOut(*object);
                }
            } else if (!IsObjectRow(*row)) {
                m_importer->SetCopyEnabled(GetRowClassId(*row), checked);
            }
        }
        if (domain::Object* object = objectOf(*item)) {
            const std::string name = item->text(NAME).toStdString();
            // The name column reports check marks and text edits through the same signal.
            // Comparing the text with the object's name singles out a real rename, so a mere
            // toggle opens no transaction.
            if (object->GetName() != name && object->IsNameEditable()) {
                serialization::Transaction transaction(m_project.GetManager().GetTransactionManager());
                object->SetName(name);
                transaction.Commit("Rename");
            }
        }
    } else {
        return;
    }
    Refresh();
}

void ImportMappingPage::OnItemDoubleClicked(QTreeWidgetItem* item, int column)
{
    if (item != nullptr && IsObjectRow(*item) && (column == NAME || column == TARGET) &&
        item->flags().testFlag(Qt::ItemIsEditable)) {
        m_tree->editItem(item, column);
    }
}

void ImportMappingPage::OnPolicyToggled(int policy, bool checked)
{
    // Switching the policy makes two buttons report, one turned off and one turned on. Only the
    // latter is handled, so the setting is stored once.
    if (!checked || !m_importer) {
        return;
    }
    if (const domain::Project* openProject = GetProject()) {
        SetDefaultPropertyValue(*openProject, kPolicyKey, policy);
    }
    Refresh();
}

// Changes the importer for all objects and classes first and refreshes once at the end. TakeIn
// leaves existing mappings alone, so targets already chosen survive.
void ImportMappingPage::CheckAll()
{
    if (!m_importer) {
        return;
    }
    for (const domain::Object* object : m_importer->m_objects) {
        TakeIn(*object);
    }
    m_importer->ClearDontCopy();
    Refresh();
}

void ImportMappingPage::UncheckAll()
{
    if (!m_importer) {
        return;
    }
    for (const domain::Object* object : m_importer->m_objects) {
        LeaveOut(*object);
    }
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        m_importer->SetCopyEnabled(GetRowClassId(*m_tree->topLevelItem(i)), false);
    }
    Refresh();
}

// Remembers the target before the mapping is removed, for TakeIn to restore. An object that is
// already left out is skipped, so a second call does not disturb the remembered target. A null
// target is remembered as well.
void ImportMappingPage::LeaveOut(const domain::Object& object)
{
    if (const std::optional<domain::Object*> mapping = m_importer->FindMapping(object)) {
        m_leftOutTargets[&object] = *mapping;
        m_importer->RemoveMapping(object);
    }
}

// Restores what LeaveOut remembered: an object mapped to X, unchecked and checked again, is mapped
// to X and not added as new. An object with no remembered target is created anew.
void ImportMappingPage::TakeIn(const domain::Object& object)
{
    if (m_importer->FindMapping(object)) {
        return;
    }
    const auto before = m_leftOutTargets.find(&object);
    m_importer->SetMapping(object, before != m_leftOutTargets.end() ? before->second : nullptr);
}

bool ImportMappingPage::validatePage()
{
    if (!m_importer) {
        return true;
    }
    const int policy = GetCheckedPolicy();
    // The button index is cast straight to the enum, so the order of the buttons must follow the
    // enum's values.
    m_importer->m_taskImportPolicy = static_cast<TaskImportPolicy>(policy);
    if (policy == 2) {
        const date::Date start = m_startEdit->GetDateTime();
        const date::Date finish = m_finishEdit->GetDateTime();
        // The order is checked only when both dates are valid: a missing date passes, and so do
        // equal ones. The check comes before the import, so nothing has been made yet when the
        // page stays open.
        if (start.IsValid() && finish.IsValid() && finish < start) {
            // Said on the page, which stays for the dates to be mended: thrown, it would pass
            // through the Finish button's frames.
            ReportException(std::make_exception_ptr(
                date::Exception(date::ExceptionCode::BEGIN_TIME_GREATER_THAN_END_TIME)));
            return false;
        }
        m_importer->m_actualsStart = start;
        m_importer->m_actualsFinish = finish;
    }
    try {
        ProgressDialog progress(tr("Importing project..."), this);
        progress.RunHere([this](const std::function<void()>& poll) { m_importer->Import(poll); });
        // A run that hands no quantities over would change nothing that shows: the user
        // learns why instead.
        if (policy != 0 && !m_importer->HandedOverQuantities()) {
            MW_THROW(Exception(policy == 2 ? tr("No quantities were imported as actuals: no checked task has a "
                                                "quantity, a location and a material that are imported.")
                                           : tr("No quantities were updated: no checked task has a quantity, a "
                                                "location and a material that are imported.")));
        }
    } catch (...) {
        // Through the Finish button's frames the failure would leave the wizard open over a
        // half-made import: the wizard ends instead, and its transaction drops what was made.
        QWizard* owner = wizard();
        // Without a wizard there is nothing to end, so the caller gets the exception itself.
        if (owner == nullptr) {
            throw;
        }
        // Stored before reject(), which notifies its listeners at once, so the failure is already
        // in place when they run. Returning false then keeps the wizard from being accepted.
        m_failure = std::current_exception();
        owner->reject();
        return false;
    }
    return true;
}

}  // namespace mw::gui
