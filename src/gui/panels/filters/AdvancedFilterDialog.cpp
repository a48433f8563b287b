/*
 * Shows a filter's criteria as an editable tree and writes each edit straight back into them. The
 * criteria hold the real state: Update clears the tree and builds it again from the filter's root,
 * storing in every item a reference to its criterion under Qt::UserRole. The handlers for cell
 * edits, drops and double clicks, and the buttons, find their criterion through that role, change
 * it and schedule a rebuild. While a rebuild fills the items, m_updating mutes the edit and drop
 * handlers. The property list and operator texts must be complete before the first rebuild, which
 * looks up its choices in them.
 */
#include "gui/panels/filters/AdvancedFilterDialog.h"

#include <algorithm>
#include <any>
#include <compare>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <QBrush>
#include <QColor>
#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "date/Date.h"
#include "date/TimeDuration.h"
#include "domain/core/Variant.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/PropertyAccess.h"
#include "gui/foundation/PropertyConversion.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/filters/RouteCriterionDialog.h"
#include "gui/tables/ItemDelegate.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/filters/RouteCriterion.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

using presentation::Criterion;
using Operator = Criterion::Operator;

// MAX_OPERATORS closes the enum, so its number is the count of operators before it.
constexpr int kOperatorCount = static_cast<int>(Operator::MAX_OPERATORS);
/// Column 0 numbers the two group choices first, then the listed properties.
constexpr int kFirstPropertyChoice = 2;

Criterion* GetItemCriterion(const QTreeWidgetItem& item)
{
    return dynamic_cast<Criterion*>(ToObject(item.data(0, Qt::UserRole)));
}

// The default colour serves the remaining boolean operator, NOT, as only groups are coloured.
QColor GetGroupColor(Operator op)
{
    switch (op) {
    case Operator::AND: return QColor(0xFF, 0xE8, 0x9E);
    case Operator::OR: return QColor(0xDA, 0xF7, 0xCC);
    default: return QColor(0xFE, 0xD2, 0xFF);
    }
}

/// The value a comparison starts with when its property is chosen.
domain::Variant MakeStartValue(const serialization::PropertyInfo& info)
{
    // The alternative chosen here settles how the value is compared and edited later. References
    // are tested first and start as a null object; enums share the numeric start value 0.0; both
    // time stamps and dates start at the beginning of today. A type with no case gets an empty
    // variant.
    const std::type_info& type = *info.type;
    if (!info.classId.is_nil()) {
        return static_cast<domain::Object*>(nullptr);
    }
    if (type == typeid(bool)) {
        return false;
    }
    if (info.isEnum || type == typeid(int) || type == typeid(double) || type == typeid(std::optional<double>)) {
        return 0.0;
    }
    if (type == typeid(std::string)) {
        return std::string();
    }
    if (type == typeid(boost::posix_time::ptime) || type == typeid(date::Date)) {
        return date::GetDayStart(date::Date::Now());
    }
    if (type == typeid(boost::posix_time::time_duration) || type == typeid(date::TimeDuration)) {
        return date::Seconds(0);
    }
    if (type == typeid(serialization::Color)) {
        return serialization::Color(0xFF000000u);
    }
    return domain::Variant();
}

std::any ToAny(const domain::Variant& value)
{
    return std::visit(
        [](const auto& alternative) -> std::any {
            // An unset variant becomes an empty std::any instead of one holding a monostate, so
            // that has_value() tells whether there is a value.
            if constexpr (std::is_same_v<std::decay_t<decltype(alternative)>, std::monostate>) {
                return std::any();
            } else {
                return std::any(alternative);
            }
        },
        value.AsBase());
}

/// The order of two values: by alternative, then flags, numbers, texts, dates and durations
/// by their natural order; other alternatives are equal and keep the children's order.
std::weak_ordering CompareValues(const domain::Variant& a, const domain::Variant& b)
{
    // Values of different alternatives are never compared by content. Past this check both hold
    // the same alternative, so the std::get calls on b below cannot throw.
    if (a.index() != b.index()) {
        return a.index() <=> b.index();
    }
    // Built from < alone because the built-in <=> on doubles yields only a partial ordering, which
    // does not convert to weak_ordering.
    const auto order = [](const auto& x, const auto& y) {
        return x < y ? std::weak_ordering::less : y < x ? std::weak_ordering::greater : std::weak_ordering::equivalent;
    };
    if (const auto* flag = std::get_if<bool>(&a)) {
        return order(*flag, std::get<bool>(b));
    }
    if (const auto* number = std::get_if<double>(&a)) {
        return order(*number, std::get<double>(b));
    }
    if (const auto* text = std::get_if<std::string>(&a)) {
        return order(*text, std::get<std::string>(b));
    }
    if (const auto* date = std::get_if<date::Date>(&a)) {
        return order(*date, std::get<date::Date>(b));
    }
    if (const auto* duration = std::get_if<date::TimeDuration>(&a)) {
        return order(*duration, std::get<date::TimeDuration>(b));
    }
    return std::weak_ordering::equivalent;
}

/// Groups first (by operator), then route criteria, then comparisons by path, operator and
/// value: the path as unsigned bytes, as std::string compares.
bool IsShownBefore(const Criterion* a, const Criterion* b)
{
    // A later key counts only when the earlier ones tie. Two EQUAL comparisons on "name" with the
    // texts "b" and "a" tie on path and operator, so the value puts "a" first.
    if (const int paths = a->property().compare(b->property()); paths != 0) {
        return paths < 0;
    }
    if (a->op() != b->op()) {
        return a->op() < b->op();
    }
    return CompareValues(a->value(), b->value()) < 0;
}

}  // namespace

AdvancedFilterDialog::AdvancedFilterDialog(presentation::ObjectFilter& filter, const serialization::ClassIdType& classId,
                                           QWidget* parent)
    : KernelDialogBase<QDialog>(tr("Advanced Filter"), parent),
      m_filter(&filter),
      m_classId(classId),
      m_tree(new QTreeWidget(this)),
      m_addButton(new QPushButton(tr("Add"), this)),
      m_removeButton(new QPushButton(tr("Remove"), this))
{
    domain::Project* project = GetProject();
    ASSERT(project);
    // A property is offered only if it has at least one operator and a display text. A criterion
    // on a property dropped here still appears in the tree, but as a read-only row with a warning
    // icon.
    for (const serialization::PropertyInfo& info : GetObjectProperties(m_classId, &project->GetManager(), kListReferences)) {
        if (Criterion::GetOperatorChoices(info).empty()) {
            continue;
        }
        const QString text = GetPropertyPathText(QString::fromStdString(info.name));
        if (!text.isEmpty()) {
            m_properties.emplace_back(info, text);
        }
    }
    const Collator collator;
    // The order is final from here on: column 0 stores positions in this list, so sorting it again
    // later would make existing rows name other properties.
    std::sort(m_properties.begin(), m_properties.end(),
              [&collator](const PropertyEntry& a, const PropertyEntry& b) { return collator.Compare(a.second, b.second) < 0; });

    // The list is indexed by operator number, so an operator without a text still needs its empty
    // entry; skipping it would shift the ones after it.
    for (int op = 0; op < kOperatorCount; ++op) {
        const char* text = presentation::GetOperatorText(static_cast<Operator>(op));
        m_operatorTexts << (*text != '\0' ? tr(text) : QString());
    }

    // Three stretched columns under indented groups: room for property names and values.
    m_tree->setMinimumSize(640, 320);
    m_tree->setUniformRowHeights(true);
    m_tree->setDragEnabled(true);
    m_tree->setDropIndicatorShown(true);
    m_tree->viewport()->setAcceptDrops(true);
    m_tree->setDragDropMode(QAbstractItemView::InternalMove);
    m_tree->setHeaderHidden(false);
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels({tr("Property"), tr("Operator"), tr("Value")});
    m_tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* choices = new ItemDelegate(m_tree);
    // The order must match the numbers OnItemChanged decodes: 0 is AND, 1 is OR, and the
    // properties follow from kFirstPropertyChoice. The property at index 3 is therefore choice 5.
    QStringList choiceTexts{m_operatorTexts[static_cast<int>(Operator::AND)],
                            m_operatorTexts[static_cast<int>(Operator::OR)]};
    for (const PropertyEntry& entry : m_properties) {
        choiceTexts << entry.second;
    }
    choices->SetOptions(choiceTexts);
    choices->SetEditorType(qMetaTypeId<OptionItem>());
    m_tree->setItemDelegateForColumn(0, choices);
    m_tree->setItemDelegateForColumn(1, new ItemDelegate(m_tree));
    m_tree->setItemDelegateForColumn(2, new ItemDelegate(m_tree));

    connect(m_tree, &QTreeWidget::itemChanged, this, &AdvancedFilterDialog::OnItemChanged);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &AdvancedFilterDialog::OnItemDoubleClicked);
    // An internal move inserts the dragged rows at their new place, so this signal is how the
    // dialog learns of a drop.
    connect(m_tree->model(), &QAbstractItemModel::rowsInserted, this, &AdvancedFilterDialog::OnRowsInserted);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_addButton);
    connect(m_addButton, &QPushButton::clicked, this, [this] { Add(false); });
    // Route criteria are offered only when the filter is for hauls; otherwise m_addRouteButton is
    // not assigned here.
    if (m_classId == domain::Haul::GetStaticClassId()) {
        m_addRouteButton = new QPushButton(tr("Add route criterion..."), this);
        buttons->addWidget(m_addRouteButton);
        connect(m_addRouteButton, &QPushButton::clicked, this, [this] { Add(true); });
    }
    buttons->addWidget(m_removeButton);
    connect(m_removeButton, &QPushButton::clicked, this, [this] { Remove(); });
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(m_tree);
    row->addLayout(buttons);
    layout->addLayout(row);
    auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttonBox);

    // Runs last, as it needs the property list, the texts and the delegates. The signals are
    // already connected, but m_updating keeps them from treating the first fill as edits.
    Update();
}

AdvancedFilterDialog::~AdvancedFilterDialog() = default;

void AdvancedFilterDialog::Update()
{
    // The former value is kept and put back at the end, so a call made while updates are already
    // muted does not unmute them early.
    const bool updating = std::exchange(m_updating, true);
    m_tree->clear();
    if (const Criterion* root = m_filter->GetCriterion()) {
        AddCriterionItem(m_tree->invisibleRootItem(), *root);
    }
    m_updating = updating;
}

void AdvancedFilterDialog::AddCriterionItem(QTreeWidgetItem* parent, const Criterion& criterion)
{
    // Must be tested before anything else: a RouteCriterion is also a Criterion and would
    // otherwise be shown as a group or a comparison.
    if (const auto* route = dynamic_cast<const presentation::RouteCriterion*>(&criterion)) {
        AddRouteCriterionItem(parent, *route);
        return;
    }
    auto* item = new QTreeWidgetItem(parent);
    // Works because the item was constructed with its parent and so is already in the tree; an
    // item outside a tree ignores the call.
    item->setExpanded(true);
    item->setData(0, Qt::UserRole, MakeObjectItemVariant(&criterion));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    const Operator op = criterion.op();
    if (!Criterion::IsBooleanOperator(op)) {
        const auto entry = std::find_if(m_properties.begin(), m_properties.end(), [&](const PropertyEntry& candidate) {
            return candidate.first.name == criterion.property();
        });
        // The property is not among those offered, so its raw path is shown. Editing is switched
        // off and the operator and value columns stay empty, which keeps the criterion as it is,
        // though it can still be moved or removed.
        if (entry == m_properties.end()) {
            item->setData(0, Qt::DisplayRole, QString::fromStdString(criterion.property()));
            item->setData(0, Qt::DecorationRole, style()->standardIcon(QStyle::SP_MessageBoxWarning));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        } else {
            const int index = static_cast<int>(entry - m_properties.begin());
            item->setData(0, Qt::EditRole, kFirstPropertyChoice + index);
            const std::vector<Operator> offered = Criterion::GetOperatorChoices(entry->first);
            OptionItem choice;
            // The keys are positions in the offered list, not operator numbers. If the offered
            // list holds the operators numbered 5 and 7, the keys are 0 and 1, and OnItemChanged
            // has to go back through the text to find the operator.
            for (std::size_t position = 0; position < offered.size(); ++position) {
                choice.options[static_cast<qint32>(position)] = m_operatorTexts[static_cast<int>(offered[position])];
            }
            const auto current = std::find(offered.begin(), offered.end(), op);
            // An operator that the property does not offer is shown as the first choice; the
            // criterion itself stays unchanged until the user edits the cell.
            choice.value = current != offered.end() ? static_cast<qint32>(current - offered.begin()) : 0;
            item->setData(1, Qt::EditRole, QVariant::fromValue(choice));
            item->setData(2, Qt::EditRole,
                          GetPropertyVariant(m_classId, QString::fromStdString(entry->first.name),
                                             ToAny(criterion.value()), nullptr, nullptr, true));
        }
    } else {
        if (op == Operator::NOT) {
            // This dialog makes no NOT group: its number would name the first listed property,
            // so it shows its own (empty) text and its row cannot be edited. Its children can.
            item->setData(0, Qt::DisplayRole, m_operatorTexts[static_cast<int>(op)]);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        } else {
            item->setData(0, Qt::EditRole, static_cast<int>(op));
        }
        item->setFirstColumnSpanned(true);
        QFont font = item->font(0);
        font.setWeight(QFont::Bold);
        item->setFont(0, font);
        item->setBackground(0, QBrush(GetGroupColor(op)));
    }
    // Sorting works on a local vector, so the order is for display only and the group's own
    // children are not rearranged. The sort is stable, so children that compare equal keep the
    // order in which the group returned them.
    std::vector<Criterion*> children = criterion.GetCriteria();
    std::stable_sort(children.begin(), children.end(), IsShownBefore);
    for (const Criterion* child : children) {
        AddCriterionItem(item, *child);
    }
}

// The row shows one text across the columns and is not given the editable flag, so its criterion
// is changed through the dialog that a double click opens.
void AdvancedFilterDialog::AddRouteCriterionItem(QTreeWidgetItem* parent, const presentation::RouteCriterion& criterion)
{
    auto* item = new QTreeWidgetItem(parent);
    item->setExpanded(true);
    item->setData(0, Qt::EditRole, MakeRouteCriterionText(criterion));
    item->setData(0, Qt::UserRole, MakeObjectItemVariant(&criterion));
    item->setFirstColumnSpanned(true);
}

// Road classes take precedence: when they are in use, the object, station and direction are not
// mentioned. With classes A and B allowed the untranslated text is "Route uses road class: A; B";
// with an object named Ramp and the forward direction it is "Route contains: Ramp (Forward)".
QString AdvancedFilterDialog::MakeRouteCriterionText(const presentation::RouteCriterion& criterion)
{
    if (criterion.useRoadClasses()) {
        QStringList names;
        for (const std::string& name : criterion.roadClasses()) {
            names << QString::fromStdString(name);
        }
        const QString label = criterion.roadClassAllow() ? tr("Route uses road class:") : tr("Route doesn't use road classes:");
        return label + QLatin1Char(' ') + names.join(QStringLiteral("; "));
    }
    QString text = QStringLiteral("(None)");
    if (const domain::Object* object = criterion.object()) {
        text = QString::fromStdString(object->GetName());
        // The station is shown only for a location, even if the criterion holds one beside another
        // kind of object.
        if (dynamic_cast<const domain::Location*>(object) != nullptr && criterion.station().has_value()) {
            text += QStringLiteral(": ") + ToString(*criterion.station(), QLocale(), -1, false);
        }
        const auto direction = criterion.direction();
        if (direction != presentation::RouteCriterion::Direction::ANY) {
            text += QStringLiteral(" (%1)").arg(direction == presentation::RouteCriterion::Direction::FORWARD
                                                    ? tr("Forward")
                                                    : tr("Backward"));
        }
    }
    return tr("Route contains: %1").arg(text);
}

void AdvancedFilterDialog::OnItemChanged(QTreeWidgetItem* item, int column)
{
    // Filling items during a rebuild also emits itemChanged; without this check each setData would
    // be written back as if the user had made it.
    if (m_updating) {
        return;
    }
    Criterion* criterion = GetItemCriterion(*item);
    ASSERT(criterion);
    if (column == 0) {
        const int choice = item->data(0, Qt::EditRole).toInt();
        if (choice == 0 || choice == 1) {
            criterion->op.Set(choice == 0 ? Operator::AND : Operator::OR);
        } else if (choice >= kFirstPropertyChoice && choice - kFirstPropertyChoice < static_cast<int>(m_properties.size())) {
            // Choice 4 picks m_properties[2], as the first two numbers belong to the groups. The
            // operator and value are reset along with the property, because the old ones may not
            // suit the new property's type.
            const serialization::PropertyInfo& info = m_properties[static_cast<std::size_t>(choice - kFirstPropertyChoice)].first;
            criterion->op.Set(Operator::EQUAL);
            criterion->property.Set(info.name);
            criterion->value.Set(MakeStartValue(info));
        }
    } else if (column == 1) {
        const auto choice = item->data(1, Qt::EditRole).value<OptionItem>();
        // The chosen position leads to its text, and the index of that text in m_operatorTexts is
        // the operator number. This relies on offered operators having distinct texts, as indexOf
        // returns the first match. An unknown position or text changes nothing.
        const auto option = choice.options.find(choice.value);
        if (option != choice.options.end()) {
            const int op = static_cast<int>(m_operatorTexts.indexOf(option->second));
            if (op >= 0) {
                criterion->op.Set(static_cast<Operator>(op));
            }
        }
    } else if (column == 2) {
        criterion->value.Set(domain::ToVariant(QVariantToPropertyValue(item->data(2, Qt::EditRole))));
    }
    // Scheduled instead of calling Update here, since Update deletes the tree's items, including
    // the one whose change is being reported.
    ScheduleUpdate();
}

void AdvancedFilterDialog::OnItemDoubleClicked(QTreeWidgetItem* item, int)
{
    // Items of other kinds fail the cast and are left to the tree's ordinary in-place editing.
    auto* route = dynamic_cast<presentation::RouteCriterion*>(GetItemCriterion(*item));
    if (route == nullptr) {
        return;
    }
    RouteCriterionDialog dialog(*route, this);
    dialog.exec();
    ScheduleUpdate();
}

void AdvancedFilterDialog::OnRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (m_updating) {
        return;
    }
    // Comes before the early returns so that a drop with no valid target is also followed by a
    // rebuild, which puts the rows back where the criteria say they belong.
    ScheduleUpdate();
    const QTreeWidgetItem* parentItem = parent.isValid() ? m_tree->itemFromIndex(parent) : nullptr;
    Criterion* group = parentItem != nullptr ? GetItemCriterion(*parentItem) : nullptr;
    // Only a boolean group can take children. A drop at the top level or onto a comparison leaves
    // the criteria unchanged.
    if (group == nullptr || !Criterion::IsBooleanOperator(group->op())) {
        return;
    }
    for (int row = first; row <= last; ++row) {
        if (const QTreeWidgetItem* child = parentItem->child(row)) {
            if (Criterion* criterion = GetItemCriterion(*child)) {
                // The dropped row carries the moved item's UserRole data, so it leads to the same
                // criterion; only that criterion's parent changes, and no copy is made.
                criterion->parent.Set(group);
            }
        }
    }
}

// Without a current item the root stands in, so "Add" works before anything is clicked. Null means
// that the tree is empty or that the item's object is not a criterion.
Criterion* AdvancedFilterDialog::GetCurrentCriterion() const
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (item == nullptr) {
        item = m_tree->topLevelItem(0);
    }
    return item != nullptr ? GetItemCriterion(*item) : nullptr;
}

// Finds the group for a new criterion, and may change the filter to provide one. An empty filter
// gets an AND group as its root, a current group is used itself, and a comparison or route
// criterion yields the group that holds it.
Criterion& AdvancedFilterDialog::GetTargetGroup()
{
    Criterion* current = GetCurrentCriterion();
    if (current == nullptr) {
        return *domain::AnnounceCreated(new Criterion(*m_filter, Operator::AND));
    }
    if (Criterion::IsBooleanOperator(current->op())) {
        return *current;
    }
    if (Criterion* parent = current->GetCriterionParent()) {
        return *parent;
    }
    // A comparison at the root: a new AND group takes its place and holds it.
    Criterion& root = *domain::AnnounceCreated(new Criterion(*m_filter, Operator::AND));
    current->parent.Set(&root);
    return root;
}

void AdvancedFilterDialog::Add(bool route)
{
    Criterion& target = GetTargetGroup();
    if (!route) {
        // Starts as a complete comparison on "name", which the user then adapts in the row;
        // choosing another property there resets the operator and value.
        domain::AnnounceCreated(new Criterion(target, "name", Operator::EQUAL, std::string()));
    } else {
        // Opened before the criterion is created, so that its creation and the edits made in the
        // dialog are committed together or not at all.
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        auto* criterion = domain::AnnounceCreated(new presentation::RouteCriterion(target));
        try {
            RouteCriterionDialog dialog(*criterion, this);
            dialog.exec();
            transaction.Commit(tr("Create route criterion"));
        } catch (const utils::UserCancelledException&) {
            // The transaction goes unfinished: the route criterion is rolled back with it.
        }
    }
    ScheduleUpdate();
}

void AdvancedFilterDialog::Remove()
{
    // Ids are collected instead of pointers because destroying a group also destroys its children.
    // If a group and its child are both selected, the child's pointer could dangle after the group
    // goes, while its id merely finds no object.
    std::vector<serialization::ObjectIdType> ids;
    for (const QTreeWidgetItem* item : m_tree->selectedItems()) {
        if (const Criterion* criterion = GetItemCriterion(*item)) {
            ids.push_back(criterion->GetObjectId());
        }
    }
    serialization::ObjectManager& objects = GetProject()->GetManager().GetObjectManager();
    for (const serialization::ObjectIdType& id : ids) {
        // A child of a group removed before it went with that group.
        if (serialization::StateObject* object = objects.GetObject(id)) {
            object->Destroy();
        }
    }
    ScheduleUpdate();
}

}  // namespace mw::gui
