/*
 * Stores what one cell or header holds as a short list of role and value pairs, and links the
 * cells of column 0 into a row tree by plain pointers. Writes compare through IsSameValue first
 * and, on a real change, call the model's ItemChanged, which informs the views. Row, column and
 * index are asked of the model, which derives them from the slot number in m_position; without a
 * model they are -1 or invalid. Unlinking by row or column therefore has to run while the
 * positions still match the model's storage.
 */
#include "gui/tables/StandardItem.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <boost/numeric/conversion/cast.hpp>

#include "gui/foundation/ItemTypes.h"
#include "gui/tables/StandardItemModel.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// Both roles share one entry of m_data, so an editor starts from what the cell shows. Each lookup
// and write has to pass through here: a pair stored under Qt::EditRole would never be found again.
int NormaliseRole(int role)
{
    return role == Qt::EditRole ? Qt::DisplayRole : role;
}

}  // namespace

// Decides whether a write counts as a change, so a wrong "same" leaves a stale cell on screen and
// a wrong "different" costs a needless repaint. The checks run from cheap to expensive.
bool IsSameValue(const QVariant& a, const QVariant& b)
{
    // QVariant's own comparison promotes numbers, so an int 1 would equal a double 1.0; here a
    // change of type alone is already a change.
    if (a.metaType() != b.metaType()) {
        return false;
    }
    // Copies of one value (a shared font, brush or text) hold the same bits: writing one over
    // the other would change nothing, so they are the same without the type's comparison.
    const void* const da = a.constData();
    const void* const db = b.constData();
    // Also covers two invalid variants, which have no data at all.
    if (da == db) {
        return true;
    }
    if (const qsizetype size = a.metaType().sizeOf(); da != nullptr && db != nullptr && size > 0 &&
                                                       std::memcmp(da, db, static_cast<std::size_t>(size)) == 0) {
        return true;
    }
    // A duration's equality leaves out the calendar, which decides the days and weeks that
    // its text counts: a cell whose task moved to another calendar shows another text.
    if (a.metaType() == QMetaType::fromType<WorkTimeDurationItem>()) {
        const auto& first = *static_cast<const WorkTimeDurationItem*>(da);
        const auto& second = *static_cast<const WorkTimeDurationItem*>(db);
        return first.calendar == second.calendar && first.elapsed == second.elapsed && first == second;
    }
    // A date's equality leaves out how its text is written: a cell rebuilt after the date
    // format changed holds the same day in another form.
    if (a.metaType() == QMetaType::fromType<WorkDateItem>()) {
        const auto& first = *static_cast<const WorkDateItem*>(da);
        const auto& second = *static_cast<const WorkDateItem*>(db);
        return first == second && first.format == second.format && first.localTime == second.localTime &&
               first.mode == second.mode && first.defaultDate == second.defaultDate;
    }
    // Texts and whole numbers, the most common values, compared without the generic dispatch.
    switch (a.typeId()) {
    case QMetaType::QString:
        return *static_cast<const QString*>(a.constData()) == *static_cast<const QString*>(b.constData());
    case QMetaType::Int: return *static_cast<const int*>(a.constData()) == *static_cast<const int*>(b.constData());
    default: return a == b;
    }
}

StandardItem::StandardItem(const StandardItem& other) : m_data(other.m_data) {}

// The links are cut before anything is handed on: with m_parent already null, SetChild does not
// call back into RemoveChild of the item being destroyed. The children go behind those the parent
// already has. Without a parent they are left as items with no parent.
StandardItem::~StandardItem()
{
    const std::vector<StandardItem*> children = std::move(m_children);
    m_children.clear();
    for (StandardItem* child : children) {
        child->m_parent = nullptr;
    }
    if (m_parent != nullptr) {
        StandardItem* parent = m_parent;
        for (StandardItem* child : children) {
            parent->SetChild(*child);
        }
        parent->RemoveChild(*this);
    }
}

StandardItem* StandardItem::Clone() const
{
    return new StandardItem(*this);
}

QVariant StandardItem::GetData(int role) const
{
    const QVariant* value = FindData(role);
    return value != nullptr ? *value : QVariant();
}

const QVariant* StandardItem::FindData(int role) const
{
    role = NormaliseRole(role);
    for (const auto& [r, value] : m_data) {
        if (r == role) {
            return &value;
        }
    }
    return nullptr;
}

// An invalid value does not remove the role; it is stored like any other, and FindData then
// returns a pointer to an invalid variant.
void StandardItem::SetData(const QVariant& value, int role)
{
    role = NormaliseRole(role);
    auto it = std::find_if(m_data.begin(), m_data.end(), [role](const auto& pair) { return pair.first == role; });
    if (it != m_data.end()) {
        if (IsSameValue(it->second, value)) {
            return;
        }
        it->second = value;
    } else {
        m_data.emplace_back(role, value);
    }
    // Notified last, so that a listener reading the item back gets the new value.
    if (m_model != nullptr) {
        m_model->ItemChanged(*this);
    }
}

// Two routes lead to the same result. The short one writes differing values in place; the long one
// builds the complete list aside and swaps it in. A role given twice fails the short route's test,
// since m_data holds a role once, and in the long route the later value wins.
void StandardItem::Rewrite(const StandardItem& base, std::span<const RoleValue> roles)
{
    // Mostly the item holds these very roles from the rebuild before, in this order: only
    // values that differ are written then.
    if (base.m_data.empty() && m_data.size() == roles.size() &&
        std::equal(m_data.begin(), m_data.end(), roles.begin(),
                   [](const auto& held, const RoleValue& given) { return held.first == NormaliseRole(given.role); })) {
        bool changed = false;
        for (std::size_t i = 0; i < roles.size(); ++i) {
            if (!IsSameValue(m_data[i].second, *roles[i].value)) {
                m_data[i].second = *roles[i].value;
                changed = true;
            }
        }
        if (changed && m_model != nullptr) {
            m_model->ItemChanged(*this);
        }
        return;
    }
    std::vector<std::pair<int, QVariant>> data;
    data.reserve(base.m_data.size() + roles.size());
    data = base.m_data;
    for (const RoleValue& given : roles) {
        const int role = NormaliseRole(given.role);
        const auto it = std::find_if(data.begin(), data.end(), [role](const auto& pair) { return pair.first == role; });
        if (it != data.end()) {
            it->second = *given.value;
        } else {
            data.emplace_back(role, *given.value);
        }
    }
    // Pairs are compared position by position, so the same roles held in another order count as a
    // change and are written anew.
    const bool same = std::equal(m_data.begin(), m_data.end(), data.begin(), data.end(),
                                 [](const auto& held, const auto& made) {
                                     return held.first == made.first && IsSameValue(held.second, made.second);
                                 });
    if (same) {
        return;
    }
    m_data = std::move(data);
    if (m_model != nullptr) {
        m_model->ItemChanged(*this);
    }
}

// An absent or invalid value gives the default. A value of another type is converted, so an int 5
// read as QString gives "5".
template <class T>
T StandardItem::Get(int role, T defaultValue) const
{
    const QVariant value = GetData(role);
    if (!value.isValid()) {
        return defaultValue;
    }
    if (value.metaType() == QMetaType::fromType<T>()) {
        return value.value<T>();
    }
    T result = defaultValue;
    QMetaType::convert(value.metaType(), value.constData(), QMetaType::fromType<T>(), &result);
    return result;
}

QString StandardItem::GetText() const
{
    return Get<QString>(Qt::DisplayRole, {});
}

void StandardItem::SetText(const QString& text)
{
    SetData(text, Qt::DisplayRole);
}

QString StandardItem::GetToolTip() const
{
    return Get<QString>(Qt::ToolTipRole, {});
}

void StandardItem::SetToolTip(const QString& text)
{
    SetData(text, Qt::ToolTipRole);
}

QFont StandardItem::GetFont() const
{
    return Get<QFont>(Qt::FontRole, QFont());
}

void StandardItem::SetFont(const QFont& font)
{
    SetData(font, Qt::FontRole);
}

int StandardItem::GetTextAlignment() const
{
    return Get<int>(Qt::TextAlignmentRole, 0);
}

void StandardItem::SetTextAlignment(int alignment)
{
    SetData(alignment, Qt::TextAlignmentRole);
}

QBrush StandardItem::GetBackground() const
{
    return Get<QBrush>(Qt::BackgroundRole, QBrush());
}

void StandardItem::SetBackground(const QBrush& brush)
{
    SetData(brush, Qt::BackgroundRole);
}

QBrush StandardItem::GetForeground() const
{
    return Get<QBrush>(Qt::ForegroundRole, QBrush());
}

void StandardItem::SetForeground(const QBrush& brush)
{
    SetData(brush, Qt::ForegroundRole);
}

int StandardItem::GetCheckState() const
{
    return Get<int>(Qt::CheckStateRole, 0);
}

void StandardItem::SetCheckState(int state)
{
    SetData(state, Qt::CheckStateRole);
}

QSize StandardItem::GetSizeHint() const
{
    return Get<QSize>(Qt::SizeHintRole, QSize(-1, -1));
}

void StandardItem::SetSizeHint(const QSize& size)
{
    SetData(size, Qt::SizeHintRole);
}

// A valid FlagsRole value replaces the model's default flags as a whole; the two are not merged.
Qt::ItemFlags StandardItem::GetFlags() const
{
    const Qt::ItemFlags defaultFlags =
        m_model != nullptr ? m_model->GetDefaultFlags() : StandardItemModel::DefaultFlags;
    const QVariant value = GetData(FlagsRole);
    return value.isValid() ? Qt::ItemFlags(value.toInt()) : defaultFlags;
}

void StandardItem::SetFlags(Qt::ItemFlags flags)
{
    SetData(static_cast<int>(flags.toInt()), FlagsRole);
}

// Starts from the flags in effect, so the first call copies the model's defaults into the item. A
// later change of those defaults no longer reaches it.
void StandardItem::SetFlag(Qt::ItemFlag flag, bool on)
{
    Qt::ItemFlags flags = GetFlags();
    flags.setFlag(flag, on);
    SetFlags(flags);
}

StandardItem* StandardItem::GetChild(int i) const
{
    const auto n = boost::numeric_cast<std::size_t>(i);
    return n < m_children.size() ? m_children[n] : nullptr;
}

// The root item is not counted: for root, A and B nested in that order, the loop counts A, stops
// at the root, which has no parent, and gives B level 1.
int StandardItem::GetLevel() const
{
    int level = 0;
    for (const StandardItem* item = m_parent; item != nullptr && item->m_parent != nullptr; item = item->m_parent) {
        ++level;
    }
    return level;
}

// Both ends must lie in column 0. An item without a parent is let through as the receiver because
// the root item has no position and reports column -1.
void StandardItem::SetChild(StandardItem& item)
{
    ASSERT((!GetParent() || GetColumn() == 0) && item.GetColumn() == 0);
    // An item that is already a child keeps its place among the siblings.
    if (item.m_parent == this) {
        return;
    }
    if (item.m_parent != nullptr) {
        item.m_parent->RemoveChild(item);
    }
    item.m_parent = this;
    m_children.push_back(&item);
    if (m_model != nullptr) {
        m_model->ItemChanged(*this);
    }
}

void StandardItem::RemoveChild(StandardItem& item)
{
    item.m_parent = nullptr;
    // A child appears once; it is mostly the one added last (a new row moving below its
    // parent row), so the search starts at the end.
    const auto found = std::find(m_children.rbegin(), m_children.rend(), &item);
    if (found != m_children.rend()) {
        // The base of a reverse iterator points one element past the one it denotes, hence the
        // step by one before converting.
        m_children.erase(std::next(found).base());
    }
}

bool StandardItem::IsChildOf(const StandardItem& ancestor) const
{
    for (const StandardItem* item = m_parent; item != nullptr; item = item->m_parent) {
        if (item == &ancestor) {
            return true;
        }
    }
    return false;
}

// Works from the deepest level upwards, so by the time a child is unlinked its own list holds just
// children that stay, and these are appended to this item. With first 2 and count 3, rows 2 to 4
// are unlinked. The items themselves are not deleted.
template <class Select>
void StandardItem::RemoveChildrenBy(int first, int count, Select select)
{
    for (StandardItem* child : m_children) {
        child->RemoveChildrenBy(first, count, select);
    }
    std::vector<StandardItem*> kept;
    std::vector<StandardItem*> left;
    kept.reserve(m_children.size());
    for (StandardItem* child : m_children) {
        const int n = select(*child);
        // -1 would mean a child without a place in the model, which no range could match.
        ASSERT(-1 != n);
        (n >= first && n < first + count ? left : kept).push_back(child);
    }
    if (left.empty()) {
        return;
    }
    m_children = std::move(kept);
    for (StandardItem* child : left) {
        child->m_parent = nullptr;
        // The list is taken out first and each parent pointer cleared, so SetChild does not search
        // the child's list while it is being emptied.
        const std::vector<StandardItem*> grandChildren = std::move(child->m_children);
        child->m_children.clear();
        for (StandardItem* grandChild : grandChildren) {
            grandChild->m_parent = nullptr;
            SetChild(*grandChild);
        }
    }
}

// The rows are read once up front, so the comparisons need no call into the model. Two children
// never share a row, as all lie in column 0, so an unstable sort is enough.
void StandardItem::SortChildrenByRow()
{
    std::vector<std::pair<int, StandardItem*>> rows;
    rows.reserve(m_children.size());
    for (StandardItem* child : m_children) {
        rows.emplace_back(child->GetRow(), child);
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        m_children[i] = rows[i].second;
    }
}

void StandardItem::RemoveChildrenByRow(int first, int count)
{
    RemoveChildrenBy(first, count, [](const StandardItem& item) { return item.GetRow(); });
}

void StandardItem::RemoveChildrenByCol(int first, int count)
{
    RemoveChildrenBy(first, count, [](const StandardItem& item) { return item.GetColumn(); });
}

QModelIndex StandardItem::GetIndex() const
{
    return m_model != nullptr ? m_model->MakeIndex(*this) : QModelIndex();
}

int StandardItem::GetRow() const
{
    return m_model != nullptr ? m_model->GetRow(*this) : -1;
}

int StandardItem::GetColumn() const
{
    return m_model != nullptr ? m_model->GetColumn(*this) : -1;
}

// The position is stored before the notification because ItemChanged uses it to tell a cell from a
// header or the root.
void StandardItem::SetModel(StandardItemModel* model, int position)
{
    m_model = model;
    m_position = position;
    if (m_model != nullptr) {
        m_model->ItemChanged(*this);
    }
}

}  // namespace mw::gui
