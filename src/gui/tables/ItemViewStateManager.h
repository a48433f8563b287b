#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractItemView;
class QModelIndex;

namespace mw::gui {

/// Keeps what the user arranged in a tree or table view (column widths, expanded rows by
/// row key, scroll position, auto-scroll, sort indicator) across rebuilds of its model and
/// across runs. The owner calls Store before rebuilding the model and Restore after, and
/// Store before it destroys the view. Settings are read on construction and written on
/// destruction. Does not take ownership of the view. GUI thread only.
class ItemViewStateManager : public QObject {
    Q_OBJECT

public:
    enum Flag {
        ColumnWidths = 1,
        ExpandedRows = 2,
        ScrollY = 4,
        ScrollX = 8,
        SortIndicator = 16,
    };

    /// `flags` choose what Restore applies; 255 applies everything.
    ItemViewStateManager(QAbstractItemView* view, const QString& key, QObject* parent, int flags = 255);
    /// Stores the view's state, if it still has one, and writes the settings.
    ~ItemViewStateManager() override;

    /// Captures the view's state; the first call keeps the state read from the settings.
    void Store();
    /// Applies the state; without a view fails the check "m_view".
    void Restore();
    /// Keeps the expansion of rows with children only: a leaf's stored state would shut it
    /// once it gained children, and keying the many leaves of a large tree costs the most.
    /// Off by default.
    void SetOnlyParentRows(bool onlyParentRows) { m_onlyParentRows = onlyParentRows; }

private:
    void Load();
    void Save() const;
    /// Calls `visit` with the column-0 index and key of every keyed row, depth first; with
    /// m_onlyParentRows only of those that have children.
    template <class Visit>
    void VisitRows(const QModelIndex& parent, Visit&& visit) const;

    bool m_storeEnabled = false;
    bool m_onlyParentRows = false;
    QPointer<QAbstractItemView> m_view;
    QString m_key;
    int m_flags;
    QList<int> m_columnWidths;
    QHash<QString, bool> m_expanded;
    std::optional<int> m_scrollX;
    std::optional<int> m_scrollY;
    std::optional<bool> m_autoScroll;
    std::optional<int> m_sortIndicatorSection;
    std::optional<int> m_sortIndicatorOrder;
};

}  // namespace mw::gui
