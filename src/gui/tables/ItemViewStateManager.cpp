/*
 * Carries the arrangement of a tree or table view through a model rebuild and through the
 * settings. Load fills the members at construction, Store overwrites them from the view, Restore
 * pushes them back, and the destructor runs Store and then Save. Model indexes do not outlive a
 * rebuild, so expansion is kept under a text key taken from the row's data, and VisitRows pairs
 * rows with keys for both Store and Restore. Store also switches auto-scroll off and Restore sets
 * it again, so the two calls belong around a rebuild as a pair.
 */
#include "gui/tables/ItemViewStateManager.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTreeView>

#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// Gives the first non-empty text among the user, edit and display roles; an object value counts by
// its id, so renaming the object keeps the key. The key holds no parent path: rows with equal
// texts share one entry, and in Store the one visited last decides. A row with no text in these
// roles gets an empty key, which VisitRows does not report.
QString MakeRowKey(const QModelIndex& index)
{
    for (const int role : {int(Qt::UserRole), int(Qt::EditRole), int(Qt::DisplayRole)}) {
        const QVariant value = index.data(role);
        const QString text = value.userType() == qMetaTypeId<ObjectItem>()
                                 ? ToQUuid(value.value<ObjectItem>().objectId).toString(QUuid::WithBraces)
                                 : value.toString();
        if (!text.isEmpty()) {
            return text;
        }
    }
    return {};
}

// Empty when the setting is absent or does not read as a number, which keeps a missing value apart
// from a stored 0.
std::optional<int> ReadInt(const QSettings& settings, const QString& key)
{
    const QVariant value = settings.value(key);
    bool ok = false;
    const int number = value.toInt(&ok);
    return value.isValid() && ok ? std::optional<int>(number) : std::nullopt;
}

}  // namespace

ItemViewStateManager::ItemViewStateManager(QAbstractItemView* view, const QString& key, QObject* parent, int flags)
    : QObject(parent), m_view(view), m_key(key), m_flags(flags)
{
    // The view's subclasses are gone when it says it is destroyed: nothing of it may be read
    // there, so the owner stores before it destroys the view.
    connect(view, &QObject::destroyed, this, [this] { m_view = nullptr; });
    Load();
}

ItemViewStateManager::~ItemViewStateManager()
{
    // With the view already gone Store returns at once, and Save writes the members as the last
    // Store or Load left them.
    Store();
    Save();
}

// Needs a non-null m_view, which both callers check. A row without a key is still searched for
// keyed children. Parents are visited before their children, so Restore expands from the top down.
template <class Visit>
void ItemViewStateManager::VisitRows(const QModelIndex& parent, Visit&& visit) const
{
    const QAbstractItemModel* model = m_view->model();
    if (model == nullptr) {
        return;
    }
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (m_onlyParentRows && !model->hasChildren(index)) {
            continue;
        }
        const QString key = MakeRowKey(index);
        if (!key.isEmpty()) {
            visit(index, key);
        }
        VisitRows(index, visit);
    }
}

void ItemViewStateManager::Store()
{
    if (m_view == nullptr) {
        return;
    }
    // False until the first call ends. Reading a view that Restore has not touched yet would
    // replace the loaded widths and expansion with the view's defaults.
    if (m_storeEnabled) {
        m_scrollX = m_view->horizontalScrollBar()->value();
        m_scrollY = m_view->verticalScrollBar()->value();
        // Has to be read before the end of this call switches auto-scroll off.
        m_autoScroll = m_view->hasAutoScroll();
        const int columns = m_view->model() != nullptr ? m_view->model()->columnCount() : 0;
        if (auto* tree = qobject_cast<QTreeView*>(m_view.data())) {
            // Drops the widths of columns that no longer exist; without a model the list becomes
            // empty.
            m_columnWidths.resize(columns);
            for (int column = 0; column < columns; ++column) {
                m_columnWidths[column] = tree->columnWidth(column);
            }
            VisitRows(QModelIndex(), [this, tree](const QModelIndex& index, const QString& key) {
                // Entries are merged by key, so a row that is absent now keeps its last known
                // state for when it returns.
                m_expanded[key] = tree->isExpanded(index);
            });
            if (tree->isSortingEnabled()) {
                m_sortIndicatorSection = tree->header()->sortIndicatorSection();
                m_sortIndicatorOrder = tree->header()->sortIndicatorOrder();
            }
        } else if (auto* table = qobject_cast<QTableView*>(m_view.data())) {
            m_columnWidths.resize(columns);
            for (int column = 0; column < columns; ++column) {
                m_columnWidths[column] = table->columnWidth(column);
            }
            if (table->isSortingEnabled()) {
                m_sortIndicatorSection = table->horizontalHeader()->sortIndicatorSection();
                m_sortIndicatorOrder = table->horizontalHeader()->sortIndicatorOrder();
            }
        }
    }
    m_storeEnabled = true;
    // Stays off until Restore, so that a change of the current cell during the rebuild does not
    // scroll the view.
    m_view->setAutoScroll(false);
}

// Widths, expansion and sorting are applied before the scroll positions, because they decide how
// far the scroll bars reach and which rows lie at a given position.
void ItemViewStateManager::Restore()
{
    ASSERT(m_view);
    const int columns = m_view->model() != nullptr ? m_view->model()->columnCount() : 0;
    const auto restoreWidths = [this, columns](auto* view) {
        if ((m_flags & ColumnWidths) == 0) {
            return;
        }
        // With 5 stored widths and 3 columns now, the first 3 are applied; with more columns than
        // widths, the remaining columns keep the width they have.
        for (int column = 0; column < std::min<int>(columns, m_columnWidths.size()); ++column) {
            if (m_columnWidths[column] != -1) {
                view->setColumnWidth(column, m_columnWidths[column]);
            }
        }
    };
    const auto restoreSort = [this](QHeaderView* header) {
        // Section and order are applied only when both are known. A view with sorting enabled also
        // sorts its model when the indicator changes.
        if ((m_flags & SortIndicator) != 0 && m_sortIndicatorSection && m_sortIndicatorOrder) {
            header->setSortIndicator(*m_sortIndicatorSection, static_cast<Qt::SortOrder>(*m_sortIndicatorOrder));
        }
    };
    if (auto* tree = qobject_cast<QTreeView*>(m_view.data())) {
        restoreWidths(tree);
        if ((m_flags & ExpandedRows) != 0 && !m_expanded.isEmpty()) {
            VisitRows(QModelIndex(), [this, tree](const QModelIndex& index, const QString& key) {
                const auto it = m_expanded.constFind(key);
                // A row whose key was never stored keeps the expansion the rebuild gave it.
                if (it != m_expanded.constEnd()) {
                    tree->setExpanded(index, it.value());
                }
            });
        }
        restoreSort(tree->header());
    } else if (auto* table = qobject_cast<QTableView*>(m_view.data())) {
        restoreWidths(table);
        restoreSort(table->horizontalHeader());
    }
    if ((m_flags & ScrollY) != 0 && m_scrollY) {
        // Makes the view carry out a pending layout, which updates the scroll bar's range. Without
        // it setValue would clamp to the old range: with a maximum still at 0, a stored 120 would
        // end as 0.
        m_view->scrollToBottom();
        m_view->verticalScrollBar()->setValue(*m_scrollY);
    }
    if ((m_flags & ScrollX) != 0 && m_scrollX) {
        m_view->horizontalScrollBar()->setValue(*m_scrollX);
    }
    // Not governed by the flags, since it undoes what Store did; true when no value is known.
    m_view->setAutoScroll(m_autoScroll.value_or(true));
}

// Settings are grouped under m_key: for the key "main" the widths come from "main/columnWidths".
// Absent lists and maps read as empty, which makes Restore leave those parts alone.
void ItemViewStateManager::Load()
{
    const QSettings settings;
    m_columnWidths.clear();
    for (const QVariant& width : settings.value(QStringLiteral("%1/columnWidths").arg(m_key)).toList()) {
        m_columnWidths.append(width.toInt());
    }
    m_expanded.clear();
    const QVariantMap expanded = settings.value(QStringLiteral("%1/expanded").arg(m_key)).toMap();
    for (auto it = expanded.constBegin(); it != expanded.constEnd(); ++it) {
        m_expanded.insert(it.key(), it.value().toBool());
    }
    m_scrollY = ReadInt(settings, m_key + QStringLiteral("/scrollY"));
    m_scrollX = ReadInt(settings, m_key + QStringLiteral("/scrollX"));
    const QVariant autoScroll = settings.value(m_key + QStringLiteral("/autoScroll"));
    m_autoScroll = autoScroll.isValid() ? std::optional<bool>(autoScroll.toBool()) : std::nullopt;
    m_sortIndicatorSection = ReadInt(settings, m_key + QStringLiteral("/sortIndicatorSection"));
    m_sortIndicatorOrder = ReadInt(settings, m_key + QStringLiteral("/sortIndicatorOrder"));
}

void ItemViewStateManager::Save() const
{
    QSettings settings;
    QVariantList widths;
    for (const int width : m_columnWidths) {
        widths.append(width);
    }
    settings.setValue(QStringLiteral("%1/columnWidths").arg(m_key), widths);
    QVariantMap expanded;
    for (auto it = m_expanded.constBegin(); it != m_expanded.constEnd(); ++it) {
        expanded.insert(it.key(), it.value());
    }
    settings.setValue(QStringLiteral("%1/expanded").arg(m_key), expanded);
    const auto write = [&settings, this](const char* name, const auto& value) {
        // An unset value is not written, so an earlier setting of that name stays in place. Widths
        // and expansion above are written even when empty.
        if (value) {
            settings.setValue(m_key + QLatin1Char('/') + QLatin1String(name), *value);
        }
    };
    write("scrollX", m_scrollX);
    write("scrollY", m_scrollY);
    write("autoScroll", m_autoScroll);
    write("sortIndicatorSection", m_sortIndicatorSection);
    write("sortIndicatorOrder", m_sortIndicatorOrder);
}

}  // namespace mw::gui
