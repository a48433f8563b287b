#include "gui/properties/PropertyWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSettings>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QTreeWidget>
#include <QUuid>
#include <QVBoxLayout>

#include <QMessageBox>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "date/Date.h"
#include "domain/core/Object.h"
#include "domain/core/Quantity.h"
#include "domain/core/Variant.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskParents.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/MainWindowServices.h"
#include "gui/foundation/PropertyAccess.h"
#include "gui/foundation/PropertyConversion.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/foundation/ValueText.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/services/DialogBase.h"
#include "gui/services/Help.h"
#include "gui/tables/ItemDelegate.h"
#include "gui/tables/ItemViewStateManager.h"
#include "gui/views/View.h"
#include "gui/views/ViewDialogs.h"
#include "presentation/graphics/Image.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/Color.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "serialization/Property.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

using Category = PropertyManager::Category;

constexpr int kNameRole = Qt::UserRole + 1;
/// Set on the value cell of a secret: 1 stored, 0 empty. Its text never enters the tree.
constexpr int kSecretRole = Qt::UserRole + 2;
/// Set on the value of a row whose objects hold different values: it shows blank.
constexpr int kMixedRole = Qt::UserRole + 3;
/// Set by the pane's editor just before it hands back an entry picked from its list.
constexpr int kPickedRole = Qt::UserRole + 4;
const QString kMask = QStringLiteral("\u2022\u2022\u2022\u2022");

/// One row of the pane after the values of the shown objects were merged.
struct SimpleProperty {
    QString name;
    /// The name as the objects look it up, and its descriptor (may be null): read once for
    /// a merge over many objects.
    serialization::PropertyKey key{std::string()};
    /// The listing's description, which is what resolving the name for the class gives.
    serialization::PropertyInfo info;
    const PropertyManager::PropertyData* data = nullptr;
    bool custom = false;
    /// What the first object's value compares by, made on the first comparison.
    std::optional<QStringList> lines;
    std::optional<OptionItem::StringMap> selected;
    std::optional<domain::Variant> variant;
    /// Whether `value` holds one of the types that compare by == (PlainTypes).
    std::optional<bool> plain;
    std::any value;
    bool editable = false;
    const domain::Calendar* calendar = nullptr;
    serialization::ClassIdType classId{};
    const domain::Object* object = nullptr;
    /// A secret (a password): shown masked, never converted to text.
    bool secret = false;
    bool secretSet = false;
    /// The dynamic type of the first object and the offset in it of its own static property
    /// of this name; null when the property is another kind.
    const std::type_info* ownType = nullptr;
    std::ptrdiff_t ownOffset = 0;
    /// Whether the last class asked for (`defaultClassId`) has a default of this name.
    bool defaultKnown = false;
    bool hasDefault = false;
    serialization::ClassIdType defaultClassId{};
};

/// What ReadValue and FindSecret tell of one object, from a single lookup of the name.
struct ReadResult {
    std::any value;
    bool editable = false;
    bool secretSet = false;
    bool secret = false;
    bool found = false;
    /// Set by ProbeValue, which leaves `value` empty.
    bool hasValue = false;
};

/// Whether the secret holds text; the text itself is not taken out of its object.
bool IsSecretSet(const domain::Object& object, const QString& name)
{
    if (const auto* image = dynamic_cast<const presentation::Image*>(&object)) {
        if (name == QLatin1String("password")) {
            return !image->password.GetStored().empty();
        }
    }
    return false;
}

/// The object's static property of the row's name when the object is of the first object's
/// class, else null. Every object of a class has its static properties at the same offsets
/// (see PropertyLayout), so the first object's member locates this one's without a lookup
/// by name; an exact static name is what FindProperty returns first. `type` is the object's
/// dynamic type.
const serialization::Property* FindClassRowProperty(const domain::Object& object, const SimpleProperty& entry,
                                                    const std::type_info& type)
{
    if (entry.ownType != nullptr && type == *entry.ownType) {
        return reinterpret_cast<const serialization::Property*>(reinterpret_cast<const char*>(&object) +
                                                                entry.ownOffset);
    }
    return nullptr;
}

/// The object's property of the row's name, as FindProperty finds it.
const serialization::Property* FindRowProperty(const domain::Object& object, const SimpleProperty& entry)
{
    if (const serialization::Property* property = FindClassRowProperty(object, entry, typeid(object))) {
        return property;
    }
    return object.FindProperty(entry.key);
}

ReadResult ReadValue(const domain::Object& object, const SimpleProperty& entry)
{
    ReadResult result;
    const serialization::Property* property = FindRowProperty(object, entry);
    result.found = property != nullptr;
    if (property && property->IsSensitive()) {
        result.secret = true;
        result.editable = property->IsEditable();
        result.secretSet = IsSecretSet(object, entry.name);
        return result;
    }
    result.value = GetPropertyValue(object, entry.name, property, entry.data, &result.editable);
    return result;
}

template <class T>
const std::optional<T>* AsOptional(const std::any& value)
{
    return std::any_cast<std::optional<T>>(&value);
}

template <class... T>
struct TypeList {};
/// The value types that compare as their cell values would, without the conversion.
using PlainTypes = TypeList<bool, double, int, std::string, date::Date, serialization::Color, domain::Quantity,
                            std::optional<double>, std::optional<int>>;

template <class... T>
bool HoldsOneOf(const std::any& value, TypeList<T...>)
{
    return (... || (std::any_cast<T>(&value) != nullptr));
}

/// Whether both values hold the same one of `T...` and are equal; empty for other types.
/// Unset numbers differ from set ones, as AreEqual has it.
template <class... T>
std::optional<bool> AreSameTypeEqual(const std::any& a, const std::any& b, TypeList<T...>)
{
    std::optional<bool> equal;
    const auto compare = [&](const auto* left) {
        using Value = std::remove_cv_t<std::remove_pointer_t<decltype(left)>>;
        if (equal || left == nullptr) {
            return;
        }
        const auto* right = std::any_cast<Value>(&b);
        if (right != nullptr) {
            equal = *left == *right;
        }
    };
    (compare(std::any_cast<T>(&a)), ...);
    return equal;
}

bool AreEqual(SimpleProperty& entry, const domain::Object* other, const std::any& value)
{
    const PropertyManager::PropertyData* data = entry.data;
    if (data && data->textListGetter) {
        if (!entry.lines) {
            entry.lines = data->textListGetter(entry.object, entry.value);
        }
        return *entry.lines == data->textListGetter(other, value);
    }
    if (data && data->multiOptionGetter) {
        if (!entry.selected) {
            entry.selected = data->multiOptionGetter(entry.object, entry.value).selected;
        }
        return *entry.selected == data->multiOptionGetter(other, value).selected;
    }
    // Values of one plain type compare as their cell values would, without the conversion.
    // Which type the first object's value holds is found once: a value of none of them
    // never compares as one.
    if (!entry.plain) {
        entry.plain = HoldsOneOf(entry.value, PlainTypes());
    }
    if (*entry.plain) {
        if (const std::optional<bool> equal = AreSameTypeEqual(entry.value, value, PlainTypes())) {
            return *equal;
        }
    }
    // Enumerators compare by their numbers, which the domain's cell values do not read.
    if (entry.info.isEnum) {
        return entry.value.has_value() && value.has_value() && GetEnumNumber(entry.value) == GetEnumNumber(value);
    }
    if (const auto* a = std::any_cast<serialization::StateObject*>(&entry.value)) {
        if (const auto* b = std::any_cast<serialization::StateObject*>(&value)) {
            // A reference compares as the domain object it is, if any.
            return *a == *b || dynamic_cast<const domain::Object*>(*a) == dynamic_cast<const domain::Object*>(*b);
        }
    }
    // The domain's equality of cell values, with the first object's side converted once.
    if (!entry.variant) {
        entry.variant = domain::ToVariant(entry.value);
    }
    const domain::Variant theirs = domain::ToVariant(value);
    if (std::holds_alternative<std::monostate>(*entry.variant) || std::holds_alternative<std::monostate>(theirs) ||
        entry.variant->index() != theirs.index() || domain::Variant::IsDifferent(*entry.variant, theirs)) {
        return false;
    }
    // An unset number reads as 0 as a cell value; here it differs from a set 0.
    if (const auto* a = AsOptional<double>(entry.value)) {
        const auto* b = AsOptional<double>(value);
        return b && *a == *b;
    }
    if (const auto* a = AsOptional<int>(entry.value)) {
        const auto* b = AsOptional<int>(value);
        return b && *a == *b;
    }
    return true;
}

/// What a row needs of every object before it shows: whether the object has the property,
/// whether it takes an edit, whether it has a value, and the secret's state. The value
/// itself is read only when the row's merged value is asked for (MergeValue). Agrees with ReadValue on all of these.
ReadResult ProbeValue(const domain::Object& object, SimpleProperty& entry)
{
    const serialization::Property* property = FindRowProperty(object, entry);
    ReadResult result;
    result.found = property != nullptr;
    if (property == nullptr && entry.name != QLatin1String("color")) {
        // As GetPropertyValue without a property: the class default, else a custom name.
        // The defaults are fixed after start-up, so the last class's answer holds.
        const serialization::ClassIdType classId = object.GetClassId();
        if (!entry.defaultKnown || entry.defaultClassId != classId) {
            const auto* records = PropertyManager::GetInstance().FindPresentationProperties(classId);
            entry.defaultClassId = classId;
            entry.hasDefault = records != nullptr && records->count(entry.name) != 0;
            entry.defaultKnown = true;
        }
        result.editable = entry.hasDefault || IsCustomPropertyName(entry.name);
        result.hasValue = entry.hasDefault;
        return result;
    }
    // The task colour (its material's), secrets and dynamic values take the full read.
    if (property == nullptr || property->IsSensitive() || property->IsDynamic() ||
        entry.name == QLatin1String("color")) {
        result = ReadValue(object, entry);
        result.hasValue = result.value.has_value();
        result.value.reset();
        return result;
    }
    // A stored, non-secret property always has a value.
    result.editable = property->IsEditable();
    const PropertyManager::PropertyData* data = entry.data;
    // As GetPropertyValue: a value shown through a getter without its setter cannot be written.
    if (data && ((data->textListGetter && !data->textListSetter) ||
                 (data->multiOptionGetter && !data->multiOptionSetter))) {
        result.editable = false;
    }
    result.hasValue = true;
    return result;
}

/// The objects of a pane with many, for the merges that run when rows first show.
struct ShownObjects {
    explicit ShownObjects(const std::unordered_set<domain::Object*>& set)
        : objects(set.begin(), set.end()), manager(&objects.front()->GetManager().GetObjectManager())
    {
        // Every pass reads one property of each object: in address order the reads go
        // through memory in one direction, which the processor's prefetching follows.
        std::sort(objects.begin() + 1, objects.end(), std::less<const domain::Object*>());
        ids.reserve(objects.size());
        types.reserve(objects.size());
        for (const domain::Object* object : objects) {
            ids.push_back(object->GetObjectId());
            types.push_back(&typeid(*object));
        }
    }

    /// Whether the object at `index` still lives: a row may first show after objects were
    /// destroyed and before the pane is given the new selection.
    bool IsAlive(std::size_t index) const
    {
        return m_aliveAt == manager->GetRemovalCount() || manager->GetObject(ids[index]) == objects[index];
    }

    /// Looks every object up once when something was removed since the last look: while
    /// nothing is, each object found alive then still is, and IsAlive needs no lookup.
    void CheckAlive() const
    {
        const std::uint64_t removals = manager->GetRemovalCount();
        if (m_aliveAt == removals) {
            return;
        }
        m_aliveAt.reset();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (manager->GetObject(ids[i]) != objects[i]) {
                return;
            }
        }
        m_aliveAt = removals;
    }

    /// The first one (whose values the rows hold) first, the others in address order.
    std::vector<const domain::Object*> objects;
    std::vector<serialization::ObjectIdType> ids;
    /// The dynamic type of each, which an object keeps for its life: a pass over one row
    /// then reads only the row's property of each object.
    std::vector<const std::type_info*> types;
    const serialization::ObjectManager* manager;

private:
    /// The removal count at which every object was last found alive; none while one is gone.
    mutable std::optional<std::uint64_t> m_aliveAt;
};

/// The row's value over all `shown` objects (the first one's is in `entry`): kept while
/// every other object's equals it, reset at the first that differs or is gone.
void MergeValue(SimpleProperty& entry, const ShownObjects& shown)
{
    const std::vector<const domain::Object*>& objects = shown.objects;
    shown.CheckAlive();
    if (entry.value.has_value() && !shown.IsAlive(0)) {
        entry.value.reset();
    }
    // Only reads: what names share is worked out once for the whole row.
    const NameReadBatch names;
    // The comparisons read the first object's side through it, as the row shows none.
    const domain::Object* object = std::exchange(entry.object, objects.front());
    // A plain value of an object's own static property compares in place, without the copy
    // that ReadValue hands to AreEqual: what AreEqual gives when neither a getter of the
    // descriptor nor the task colour's material takes part.
    if (!entry.plain) {
        entry.plain = HoldsOneOf(entry.value, PlainTypes());
    }
    const PropertyManager::PropertyData* data = entry.data;
    const bool inPlace = *entry.plain && entry.name != QLatin1String("color") &&
                         !(data && (data->textListGetter || data->multiOptionGetter));
    for (std::size_t i = 1; i < objects.size() && entry.value.has_value(); ++i) {
        if (!shown.IsAlive(i)) {
            entry.value.reset();
            break;
        }
        if (const serialization::Property* property =
                inPlace ? FindClassRowProperty(*objects[i], entry, *shown.types[i]) : nullptr;
            property && !property->IsSensitive()) {
            if (const std::optional<bool> equal = property->IsValueEqual(entry.value)) {
                if (!*equal) {
                    entry.value.reset();
                }
                continue;
            }
        }
        const ReadResult read = ReadValue(*objects[i], entry);
        if (!AreEqual(entry, objects[i], read.value)) {
            entry.value.reset();
        }
    }
    entry.object = object;
}

/// The shown value of a row, as the pane's value column holds it.
QVariant MakeRowValue(const SimpleProperty& property)
{
    if (property.secret) {
        return QString();
    }
    const QVariant v = PropertyValueToQVariant(property.info, property.value, property.calendar, property.object);
    ASSERT(v.isValid());
    return v;
}

/// A row of a pane over many objects, whose value is merged when it is first asked for, as
/// the tree paints the rows in sight, unless it came merged; an edit then stores its value
/// as any other item does. While the objects' values differ the row reads blank.
class MergedRowItem : public QTreeWidgetItem {
public:
    MergedRowItem(QTreeWidgetItem* parent, SimpleProperty property, std::shared_ptr<const ShownObjects> objects,
                  std::optional<QVariant> merged)
        : QTreeWidgetItem(parent), m_property(std::move(property)), m_objects(std::move(objects)),
          m_value(std::move(merged))
    {
    }

    QVariant data(int column, int role) const override
    {
        if (column == 1 && m_objects) {
            if (role == Qt::EditRole) {
                return Resolve();
            }
            if (role == Qt::DisplayRole) {
                return IsMixed() ? QVariant(QString()) : Resolve();
            }
            if (role == kMixedRole) {
                return IsMixed();
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        if (column == 1 && role == kPickedRole) {
            m_picked = value.toBool();
            return;
        }
        if (column == 1 && m_objects && (role == Qt::EditRole || role == Qt::DisplayRole)) {
            // As the stored value would: an unchanged value is no change; on a row whose
            // objects differ, an entry picked from its list is a change even when it is the
            // empty one the row reads as.
            if (!std::exchange(m_picked, false) && value == Resolve()) {
                return;
            }
            m_objects.reset();
        }
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    const QVariant& Resolve() const
    {
        if (!m_value) {
            MergeValue(m_property, *m_objects);
            m_value = MakeRowValue(m_property);
        }
        return *m_value;
    }
    bool IsMixed() const
    {
        Resolve();
        return !m_property.value.has_value();
    }

    mutable SimpleProperty m_property;
    /// The shown objects; null once the value was edited.
    std::shared_ptr<const ShownObjects> m_objects;
    mutable std::optional<QVariant> m_value;
    bool m_picked = false;
};

QTreeWidgetItem* MakeCategoryItem(QTreeWidget& tree, int category)
{
    auto* item = new QTreeWidgetItem(tree.invisibleRootItem());
    item->setText(0, PropertyManager::GetInstance().GetCategoryString(Category(category)));
    // The same id in every run, so the state manager remembers each category's expansion.
    const QUuid id = QUuid::createUuidV5(QUuid(), QString::number(category).toUtf8());
    item->setData(0, Qt::UserRole, id.toString(QUuid::WithoutBraces));
    item->setExpanded(category < int(Category::Presentation));
    return item;
}

/// The row of `property` under `parent`, unless the filter hides it. With `objects`, the
/// row's value is merged over them when the row is first asked for it; without, the value
/// in `property` is final.
void CreateItem(QTreeWidgetItem& parent, SimpleProperty property, const QString& filterText,
                const std::shared_ptr<const ShownObjects>& objects)
{
    QString text;
    if (IsCustomPropertyName(property.name)) {
        text = GetCustomPropertyName(property.name);
    } else if (const auto* data = PropertyManager::GetInstance().FindPropertyText(property.name)) {
        text = data->text;
    }
    if (text.isEmpty()) {
        return;
    }
    // The filter matches values too: a filtered pane merges its rows at once.
    const bool merged = !objects || property.secret || !property.value.has_value() || !filterText.isEmpty();
    if (merged && objects) {
        MergeValue(property, *objects);
    }
    QVariant v;
    if (merged) {
        v = MakeRowValue(property);
    }
    // A secret matches by its name only, so that typing in the filter cannot probe it.
    if (!filterText.isEmpty() && !text.contains(filterText, Qt::CaseInsensitive) &&
        (property.secret || !ToString(v, QLocale()).contains(filterText, Qt::CaseInsensitive))) {
        return;
    }
    const bool secret = property.secret;
    const bool secretSet = property.secretSet;
    const bool editable = property.editable;
    const QString name = property.name;
    QTreeWidgetItem* item = nullptr;
    if (!objects || secret) {
        item = new QTreeWidgetItem(&parent);
        item->setData(1, Qt::EditRole, v);
    } else {
        item = new MergedRowItem(&parent, std::move(property), objects, merged ? std::optional(v) : std::nullopt);
    }
    item->setText(0, text);
    item->setToolTip(0, text);
    if (secret) {
        item->setData(1, kSecretRole, secretSet ? 1 : 0);
    }
    if (editable) {
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    } else {
        item->setFlags(item->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsEnabled));
    }
    item->setData(0, kNameRole, name);
}

/// The pane's tree: the first column sized from a stored share of the width, editing
/// moved to the value column, grid lines and shaded category rows.
class Tree : public QTreeWidget {
public:
    Tree(QWidget* parent, const QString& settingsKey) : QTreeWidget(parent), m_settingsKey(settingsKey) {}

    void OnSectionResized(int logicalIndex, int /*oldSize*/, int newSize)
    {
        // The share the pane applies to its own new width is already stored; storing it
        // again would write the settings file on every step of a resize, each time rounded
        // down by the pixel.
        if (logicalIndex == 0 && !m_settingsKey.isEmpty() && width() > 0 && !m_applyingShare) {
            QSettings().setValue(m_settingsKey, double(newSize) / double(width()));
        }
    }

    /// Wide enough for the property column's texts and the values beside them, so that a
    /// pane or dialog that opens at this size shows every name in full.
    QSize sizeHint() const override
    {
        QSize hint = QTreeWidget::sizeHint();
        const int names = std::max(sizeHintForColumn(0), header()->sectionSizeHint(0));
        const int values = std::max(sizeHintForColumn(1), header()->sectionSizeHint(1));
        // In the main window the property column takes its stored share of the width.
        const int columns = m_settingsKey.isEmpty() ? names + std::min(values, names * 2)
                                                    : int(std::ceil(names / GetCoefficient()));
        hint.setWidth(std::max(hint.width(), columns + 2 * frameWidth() + verticalScrollBar()->sizeHint().width()));
        return hint;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QTreeWidget::resizeEvent(event);
        if (m_settingsKey.isEmpty()) {
            return;
        }
        const QScopedValueRollback<bool> applying(m_applyingShare, true);
        header()->resizeSection(0, int(width() * GetCoefficient()));
    }

    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        if (index.isValid() && (trigger == DoubleClicked || trigger == AnyKeyPressed)) {
            return QTreeWidget::edit(index.siblingAtColumn(1), trigger, event);
        }
        return QTreeWidget::edit(index, trigger, event);
    }

    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QColor grid = QColor::fromRgb(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
        painter->save();
        painter->setPen(grid);
        painter->setBrush(QBrush(grid, Qt::SolidPattern));
        const int offset = horizontalOffset();
        if (index.parent().isValid()) {
            painter->drawRect(QRect(option.rect.left() - offset, option.rect.top(), indentation(),
                                    option.rect.height()));
            painter->setBrush(Qt::NoBrush);
            QRect outline = option.rect;
            outline.setLeft(outline.left() + indentation() - offset);
            painter->drawRect(outline);
        } else {
            painter->drawRect(option.rect);
        }
        painter->restore();
        QTreeWidget::drawRow(painter, option, index);
    }

private:
    /// The property column's share of the width.
    double GetCoefficient() const { return std::clamp(QSettings().value(m_settingsKey, 0.5).toDouble(), 0.1, 0.9); }

    QString m_settingsKey;
    bool m_applyingShare = false;
};

/// Bold category rows, a line after each name, editors for value cells only, and secrets
/// masked with a password-echo editor.
class PropertyItemDelegate : public ItemDelegate {
public:
    using ItemDelegate::ItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem copy(option);
        const auto* view = qobject_cast<const QTreeView*>(parent());
        if (index.model() && index.parent().isValid()) {
            if (index.column() == 0 && view) {
                copy.rect.setLeft(copy.rect.left() - view->indentation());
                painter->save();
                const QColor grid = QColor::fromRgb(
                    QRgb(QApplication::style()->styleHint(QStyle::SH_Table_GridLineColor, &copy, nullptr)));
                painter->setPen(grid);
                painter->drawLine(copy.rect.topRight(), copy.rect.bottomRight());
                painter->restore();
            }
        } else {
            copy.font.setWeight(QFont::Bold);
        }
        ItemDelegate::paint(painter, copy, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!index.parent().isValid() || index.column() == 0) {
            return nullptr;
        }
        if (index.data(kSecretRole).isValid()) {
            auto* editor = new QLineEdit(parent);
            editor->setEchoMode(QLineEdit::PasswordEchoOnEdit);
            return editor;
        }
        return ItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (index.data(kSecretRole).isValid()) {
            // The editor starts empty: the stored secret never reaches a widget.
            return;
        }
        ItemDelegate::setEditorData(editor, index);
        // Values that differ have no entry of their own: the list starts with none chosen.
        if (auto* box = qobject_cast<QComboBox*>(editor); box != nullptr && index.data(kMixedRole).toBool()) {
            box->setCurrentIndex(-1);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (index.data(kSecretRole).isValid()) {
            model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
            return;
        }
        if (auto* box = qobject_cast<QComboBox*>(editor); box != nullptr && index.data(kMixedRole).toBool()) {
            if (box->currentIndex() < 0 && box->currentText().isEmpty()) {
                // Closed without a choice: the objects keep their own values.
                return;
            }
            model->setData(index, true, kPickedRole);
        }
        ItemDelegate::setModelData(editor, model, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        ItemDelegate::initStyleOption(option, index);
        const QVariant secret = index.data(kSecretRole);
        if (secret.isValid()) {
            option->text = secret.toInt() != 0 ? kMask : QString();
        }
        // No "(None)", first option or class icon for values that differ; a check box shows
        // its third state.
        if (index.data(kMixedRole).toBool() && !option->features.testFlag(QStyleOptionViewItem::HasCheckIndicator)) {
            option->text.clear();
            option->icon = QIcon();
            option->features &= ~QStyleOptionViewItem::HasDecoration;
        }
    }
};

/// The objects in the order of a walk of the tree, each before its children. An edit runs
/// over them in that order, so objects that it moves under one parent keep theirs.
std::vector<domain::Object*> SortInTreeOrder(const std::unordered_set<domain::Object*>& objects)
{
    if (objects.size() < 2) {
        return {objects.begin(), objects.end()};
    }
    // Each object's path from the top as the places of its ancestors among their siblings;
    // a parent's children are counted once.
    std::unordered_map<const domain::Object*, std::size_t> places;
    const auto placeOf = [&places](const domain::Object& object) {
        auto found = places.find(&object);
        if (found == places.end()) {
            std::size_t place = 0;
            for (const domain::Object* sibling : object.parent()->children()) {
                places.emplace(sibling, place++);
            }
            found = places.find(&object);
        }
        return found->second;
    };
    std::vector<std::pair<std::vector<std::size_t>, domain::Object*>> paths;
    paths.reserve(objects.size());
    for (domain::Object* object : objects) {
        std::vector<std::size_t> path;
        for (const domain::Object* step = object; step->parent() != nullptr; step = step->parent()) {
            path.push_back(placeOf(*step));
        }
        std::reverse(path.begin(), path.end());
        paths.emplace_back(std::move(path), object);
    }
    std::sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<domain::Object*> sorted;
    sorted.reserve(paths.size());
    for (const auto& entry : paths) {
        sorted.push_back(entry.second);
    }
    return sorted;
}

}  // namespace

PropertyWidget::PropertyWidget(QWidget* parent) : PropertyWidget(QStringLiteral("PropertyWidget"), parent) {}

PropertyWidget::PropertyWidget(const QString& stateKey, QWidget* parent) : KernelWidgetBase<QWidget>(parent)
{
    m_iconLabel = new QLabel(this);
    m_textLabel = new QLabel(this);
    m_textLabel->setWordWrap(true);
    auto* headerLayout = new QHBoxLayout;
    headerLayout->setSpacing(5);
    headerLayout->addWidget(m_iconLabel, 0);
    headerLayout->addWidget(m_textLabel, 1);

    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(tr("Filter properties"));
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, this, [this] { OnFilterTextChanged(); });

    auto* toolBar = new QToolBar(this);
    toolBar->addWidget(m_filter);
    QAction* collapse = toolBar->addAction(MakeIcon(QStringLiteral("collapse_all.png")), tr("Collapse all"));
    ConnectCommand(collapse, this, [this] { OnCollapseAll(); });
    m_modifyAction = toolBar->addAction(MakeIcon(QStringLiteral("table_edit.png")), tr("Modify object"));
    ConnectCommand(m_modifyAction, this, [this] { OnModifyObject(); });
    m_createAction = toolBar->addAction(MakeIcon(QStringLiteral("add.png")), tr("Create custom property"));
    ConnectCommand(m_createAction, this, [this] { OnCreateCustomProperty(); });
    m_createAction->setEnabled(false);
    m_deleteAction = toolBar->addAction(MakeIcon(QStringLiteral("delete.png")), tr("Delete custom property"));
    ConnectCommand(m_deleteAction, this, [this] { OnDeleteCustomProperty(); });
    m_deleteAction->setEnabled(false);

    const bool inMainWindow = parent && parent == GetMainWindowWidget();
    auto* tree = new Tree(this, inMainWindow ? QStringLiteral("PropertyWidget/columnCoefficient") : QString());
    m_tree = tree;
    m_tree->setHeaderHidden(false);
    m_tree->setHeaderLabels({tr("Property"), tr("Value")});
    m_tree->setUniformRowHeights(true);
    m_tree->setEditTriggers(QAbstractItemView::AllEditTriggers);
    auto* delegate = new PropertyItemDelegate(m_tree);
    delegate->SetAlignment(Qt::AlignLeft);
    m_tree->setItemDelegate(delegate);
    m_tree->setColumnCount(2);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, inMainWindow ? QHeaderView::Interactive
                                                           : QHeaderView::ResizeToContents);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    connect(m_tree->header(), &QHeaderView::sectionResized, m_tree,
            [tree](int index, int oldSize, int newSize) { tree->OnSectionResized(index, oldSize, newSize); });
    connect(m_tree, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { OnItemChanged(item, column); });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { OnItemSelectionChanged(); });

    // Column widths come from the stored coefficient, not from the state manager.
    m_stateManager = new ItemViewStateManager(m_tree, stateKey, this, 254);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(headerLayout);
    layout->addWidget(toolBar);
    layout->addWidget(m_tree);
    setFocusProxy(m_tree);
}

PropertyWidget::~PropertyWidget()
{
    // The state is written while the tree still has its items.
    m_stateManager->Store();
    // Destroying the children takes the focus from an open editor, which then writes its
    // value into the tree: the tree's signals must not reach this half-destroyed widget.
    QObject::disconnect(m_tree, nullptr, this, nullptr);
}

void PropertyWidget::SetObjects(View* view, const std::unordered_set<domain::Object*>& objects)
{
    m_view = view;
    if (&objects != &m_objects) {
        m_objects = objects;
    }
    if (view && m_objects.empty()) {
        if (auto* settings = view->GetViewSettings()) {
            m_objects.insert(settings);
        }
    }

    SetHelpTopic(*this, HelpTopic(44));
    if (m_objects.size() == 1) {
        const HelpTopic topic =
            ClassIdTranslator::GetInstance().GetHelpTopic((*m_objects.begin())->GetClassId());
        if (topic != HelpTopic{}) {
            SetHelpTopic(*this, topic);
        }
    }

    const PropertyManager& manager = PropertyManager::GetInstance();
    setEnabled(!m_objects.empty());
    m_modifyAction->setEnabled(m_objects.size() == 1);
    m_createAction->setEnabled(m_objects.empty() ||
                               std::any_of(m_objects.begin(), m_objects.end(), [&](const domain::Object* object) {
                                   return !manager.IsCategoryHidden(object->GetClassId(), Category::Custom);
                               }));

    if (m_objects.size() == 1) {
        const domain::Object& object = **m_objects.begin();
        const auto classId = object.GetClassId();
        m_iconLabel->setPixmap(GetClassIcon(classId, true).pixmap(16, 16, QIcon::Normal, QIcon::Off));
        if (object.IsInvisible()) {
            m_textLabel->setTextFormat(Qt::PlainText);
            m_textLabel->setText(GetClassName(classId, false));
        } else {
            // The name comes from a shared file: it is escaped before it joins the markup.
            m_textLabel->setTextFormat(Qt::RichText);
            m_textLabel->setText(QStringLiteral("<b>%1</b> %2")
                                     .arg(QString::fromStdString(object.GetName()).toHtmlEscaped(),
                                          GetClassName(classId, false).toHtmlEscaped()));
        }
    } else {
        m_iconLabel->setPixmap(
            GetClassIcon(domain::Object::GetStaticClassId(), true).pixmap(16, 16, QIcon::Normal, QIcon::Off));
        m_textLabel->setTextFormat(Qt::PlainText);
        m_textLabel->setText(tr("%1 objects").arg(m_objects.size()));
    }

    std::shared_ptr<const ShownObjects> shown;
    if (m_objects.size() > 1) {
        shown = std::make_shared<ShownObjects>(m_objects);
    }
    std::map<QString, SimpleProperty> properties;
    if (!m_objects.empty()) {
        const domain::Object* first = *m_objects.begin();
        const auto classId = first->GetClassId();
        for (const serialization::PropertyInfo& info :
             GetObjectProperties(classId, &first->GetManager(), kListPresentation | kListUnitTwins)) {
            SimpleProperty entry;
            entry.name = QString::fromStdString(info.name);
            entry.key = serialization::PropertyKey(info.name);
            entry.info = info;
            entry.custom = IsCustomPropertyName(entry.name);
            // The listing holds the custom properties of every object of the class; only
            // those of the first object are rows.
            if (entry.custom && !first->FindProperty(info.name)) {
                continue;
            }
            entry.data = manager.FindPropertyText(entry.name);
            entry.calendar = GetObjectCalendar(*first);
            entry.classId = classId;
            ReadResult read = ReadValue(*first, entry);
            // Only an exact name: a path leads to another object's property.
            if (const serialization::Property* property = first->FindProperty(entry.key);
                property != nullptr && !property->IsDynamic() && property->GetOwner() == first &&
                entry.key.GetName().find('.') == std::string::npos) {
                entry.ownType = &typeid(*first);
                entry.ownOffset =
                    reinterpret_cast<const char*>(property) - reinterpret_cast<const char*>(first);
            }
            entry.secret = read.secret;
            entry.secretSet = read.secretSet;
            entry.editable = read.editable;
            entry.value = std::move(read.value);
            entry.object = first;
            properties.emplace(entry.name, std::move(entry));
        }
        // What the others tell does not depend on their order: the shown order reads faster.
        const std::vector<const domain::Object*> none;
        // The rows in the order of their members in an object, so that the pass over each
        // object reads ahead through its memory; rows of other kinds come last.
        using Row = std::map<QString, SimpleProperty>::iterator;
        std::vector<Row> rows;
        rows.reserve(properties.size());
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            rows.push_back(it);
        }
        const auto memberOffset = [](const Row& row) {
            return row->second.ownType != nullptr ? row->second.ownOffset
                                                  : std::numeric_limits<std::ptrdiff_t>::max();
        };
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const Row& a, const Row& b) { return memberOffset(a) < memberOffset(b); });
        for (const domain::Object* other : shown ? shown->objects : none) {
            if (other == first) {
                continue;
            }
            const domain::Calendar* calendar = GetObjectCalendar(*other);
            // Which rows there are and whether they take an edit; the values are merged per
            // row when it shows (CreateItem). False: the row goes.
            const auto probe = [&](SimpleProperty& entry) {
                const ReadResult read = ProbeValue(*other, entry);
                bool editable = read.editable;
                const bool hasValue = read.hasValue;
                if (entry.secret) {
                    // Another object's secret is compared by whether it is set, never by text.
                    if (!read.secret) {
                        return false;
                    }
                    entry.secretSet = entry.secretSet && read.secretSet;
                } else if (!hasValue && !entry.custom) {
                    return false;
                } else if (!hasValue && entry.value.has_value()) {
                    // A custom property that the object lacks, compared as MergeValue does.
                    const domain::Object* kept = std::exchange(entry.object, first);
                    if (!AreEqual(entry, other, std::any())) {
                        entry.value.reset();
                    }
                    entry.object = kept;
                }
                // An object lacking a custom property cannot take an edit of it.
                if (entry.custom && !read.found) {
                    editable = false;
                }
                if (editable != entry.editable) {
                    entry.editable = false;
                }
                if (calendar != entry.calendar) {
                    entry.calendar = nullptr;
                }
                if (other != entry.object) {
                    entry.object = nullptr;
                }
                return true;
            };
            std::size_t kept = 0;
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const Row row = rows[r];
                if (probe(row->second)) {
                    rows[kept++] = row;
                } else {
                    properties.erase(row);
                }
            }
            rows.resize(kept);
        }
        // A custom property that only the first object has cannot be set on the others.
        if (m_objects.size() > 1) {
            for (auto& [name, entry] : properties) {
                if (IsCustomPropertyName(name) &&
                    std::any_of(m_objects.begin(), m_objects.end(), [&](const domain::Object* object) {
                        return !object->FindProperty(name.toStdString());
                    })) {
                    entry.editable = false;
                    entry.value.reset();
                }
            }
        }
    }

    std::map<int, std::vector<SimpleProperty>> groups;
    for (auto& [name, entry] : properties) {
        Category category = Category::Invalid;
        if (const auto* data = manager.FindPropertyText(name)) {
            category = data->category;
        } else if (IsCustomPropertyName(name)) {
            category = Category::Custom;
        }
        if (category == Category::Invalid || manager.IsCategoryHidden(entry.classId, category)) {
            continue;
        }
        groups[int(category)].push_back(std::move(entry));
    }

    const bool updating = m_updating;
    m_updating = true;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_updating, updating};
    m_stateManager->Store();
    m_tree->clear();
    const QString filterText = m_filter->text();
    for (auto& [category, list] : groups) {
        QTreeWidgetItem* categoryItem = MakeCategoryItem(*m_tree, category);
        std::sort(list.begin(), list.end(), [](const SimpleProperty& a, const SimpleProperty& b) {
            return PropertyNameLess(a.name, b.name);
        });
        for (SimpleProperty& property : list) {
            CreateItem(*categoryItem, std::move(property), filterText, shown);
        }
    }
    m_stateManager->Restore();
    // The names shown decide the width the pane asks for.
    m_tree->updateGeometry();
}

void PropertyWidget::Update()
{
    SetObjects(m_view, m_objects);
}

void PropertyWidget::SelectProperty(const QString& name)
{
    m_tree->setFocus(Qt::OtherFocusReason);
    std::vector<QTreeWidgetItem*> stack{m_tree->invisibleRootItem()};
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        if (item->data(0, kNameRole).toString() == name && item != m_tree->invisibleRootItem()) {
            m_tree->setCurrentItem(item, 1);
            item->setSelected(true);
            return;
        }
        for (int i = 0; i < item->childCount(); ++i) {
            stack.push_back(item->child(i));
        }
    }
}

void PropertyWidget::SetHeaderVisible(bool visible)
{
    m_iconLabel->setVisible(visible);
    m_textLabel->setVisible(visible);
}

void PropertyWidget::SetModifyObjectVisible(bool visible)
{
    m_modifyAction->setVisible(visible);
}

void PropertyWidget::SetCategoriesExpanded(bool expanded)
{
    QTreeWidgetItem* root = m_tree->invisibleRootItem();
    for (int i = 0; i < root->childCount(); ++i) {
        root->child(i)->setExpanded(expanded);
    }
}

void PropertyWidget::OnFilterTextChanged()
{
    SetCategoriesExpanded(true);
    SetObjects(m_view, m_objects);
}

void PropertyWidget::OnCollapseAll()
{
    SetCategoriesExpanded(false);
}

void PropertyWidget::OnModifyObject()
{
    if (m_objects.empty()) {
        return;
    }
    if (GetViewDialogs().objectDialog) {
        GetViewDialogs().objectDialog(**m_objects.begin(), this);
    }
}

void PropertyWidget::OnCreateCustomProperty()
{
    DialogBase<QDialog> dialog(tr("Create Custom Property"), this);
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* form = new QFormLayout(&dialog);
    auto* nameEdit = new QLineEdit(&dialog);
    form->addRow(tr("Name:"), nameEdit);
    auto* typeBox = new QComboBox(&dialog);
    typeBox->addItems({tr("Flag"), tr("Number"), tr("Text"), tr("Date"), tr("Duration")});
    form->addRow(tr("Type:"), typeBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QString typed = nameEdit->text();
    // A blank name would give a property that no row can show or delete again.
    if (typed.trimmed().isEmpty()) {
        MW_THROW(Exception(tr("The name of a custom property cannot be empty.")));
    }
    const std::string name = MakeCustomPropertyName(typed).toStdString();
    std::any initial;
    switch (typeBox->currentIndex()) {
    case 0:
        initial = false;
        break;
    case 1:
        initial = 0.0;
        break;
    case 2:
        initial = std::string();
        break;
    case 3:
        initial = boost::posix_time::ptime(boost::posix_time::not_a_date_time);
        break;
    default:
        initial = boost::posix_time::time_duration();
        break;
    }
    const bool exists = std::any_of(m_objects.begin(), m_objects.end(),
                                    [&](const domain::Object* object) { return object->FindProperty(name) != nullptr; });
    if (exists && QMessageBox::question(this, dialog.windowTitle(),
                                        tr("The property \"%1\" exists already. Replace its values?").arg(typed)) !=
                      QMessageBox::Yes) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (domain::Object* object : m_objects) {
        object->SetProperty(name, initial);
    }
    transaction.Commit(tr("Create custom property: %1").arg(typed));
    if (m_autoUpdate) {
        SetObjects(m_view, m_objects);
    }
}

void PropertyWidget::OnDeleteCustomProperty()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    QStringList removed;
    for (const QTreeWidgetItem* item : m_tree->selectedItems()) {
        const QString name = item->data(0, kNameRole).toString();
        if (!IsCustomPropertyName(name)) {
            continue;
        }
        for (domain::Object* object : m_objects) {
            if (object->FindProperty(name.toStdString())) {
                object->RemoveDynamicProperty(name.toStdString());
            }
        }
        removed << GetCustomPropertyName(name);
    }
    transaction.Commit(tr("Delete custom property: %1").arg(removed.join(QStringLiteral(", "))));
    if (m_autoUpdate) {
        SetObjects(m_view, m_objects);
    }
}

void PropertyWidget::OnItemSelectionChanged()
{
    bool enabled = true;
    for (const QTreeWidgetItem* item : m_tree->selectedItems()) {
        const QString name = item->data(0, kNameRole).toString();
        const std::string key = name.toStdString();
        if (!IsCustomPropertyName(name) ||
            std::none_of(m_objects.begin(), m_objects.end(),
                         [&](const domain::Object* object) { return object->FindProperty(key) != nullptr; })) {
            enabled = false;
            break;
        }
    }
    m_deleteAction->setEnabled(enabled);
}

void PropertyWidget::OnItemChanged(QTreeWidgetItem* item, int /*column*/)
{
    if (m_updating) {
        return;
    }
    const QString name = item->data(0, kNameRole).toString();
    const QVariant value = item->data(1, Qt::EditRole);
    QString text;
    if (const auto* data = PropertyManager::GetInstance().FindPropertyText(name)) {
        text = data->text;
    } else if (IsCustomPropertyName(name)) {
        text = GetCustomPropertyName(name);
    } else {
        text = name;
    }
    const std::vector<domain::Object*> objects = SortInTreeOrder(m_objects);
    if (name == QLatin1String("taskParent") && !ConfirmNewTaskParent(objects, value, text)) {
        RequestUpdate();
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    const bool done = RunBehindBarrier([&] {
        for (domain::Object* object : objects) {
            if (!SetPropertyVariant(*object, name, value)) {
                MW_THROW(std::runtime_error("unable to set value"));
            }
        }
        transaction.Commit(tr("Changed: %1").arg(text));
    });
    // After a failure the transaction rolls back when it goes and the stored values show again.
    if (!done || m_autoUpdate) {
        RequestUpdate();
    }
}

}  // namespace mw::gui

namespace mw::gui {

bool PropertyWidget::ConfirmNewTaskParent(const std::vector<domain::Object*>& objects, const QVariant& value,
                                          const QString& title)
{
    auto* parentTask = dynamic_cast<domain::Task*>(ToObject(value));
    std::vector<domain::TaskParentChange> changes;
    for (domain::Object* object : objects) {
        if (auto* task = dynamic_cast<domain::Task*>(object)) {
            changes.push_back({task, parentTask});
        }
    }
    bool agreed = false;
    RunBehindBarrier([&] { agreed = ConfirmTaskParents(changes, title, this); });
    return agreed;
}

}  // namespace mw::gui
