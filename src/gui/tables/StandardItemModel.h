#pragma once

#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

#include "gui/tables/StandardItem.h"

namespace mw::gui {

/// The table model beneath every table widget: one item per filled cell in one row-major
/// vector, header items per section and a tree of rows over the items of column 0. Sorting
/// keeps every subtree together. Out-of-range reads answer null or defaults; a negative
/// slot throws boost::numeric::negative_overflow before anything changes. GUI thread only.
class StandardItemModel : public QAbstractTableModel {
public:
    /// Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled.
    static constexpr Qt::ItemFlags DefaultFlags{51};

    explicit StandardItemModel(QObject* parent = nullptr);
    ~StandardItemModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

    StandardItem* GetItem(int row, int column);
    const StandardItem* GetItem(int row, int column) const;
    StandardItem* GetItem(const QModelIndex& index);
    const StandardItem* GetItem(const QModelIndex& index) const;
    StandardItem* GetHorizontalHeaderItem(int column);
    const StandardItem* GetHorizontalHeaderItem(int column) const;
    StandardItem* GetVerticalHeaderItem(int row);
    const StandardItem* GetVerticalHeaderItem(int row) const;

    /// Grows the table to hold the place; takes ownership of `item` (null empties the place).
    void SetItem(int row, int column, StandardItem* item);
    /// As SetItem, but a new item of a row's first cell takes the old one's place in the row
    /// tree, with its children, where the old one has a place there.
    void ReplaceItem(int row, int column, StandardItem* item);
    void SetHorizontalHeaderItem(int column, StandardItem* item);
    void SetVerticalHeaderItem(int row, StandardItem* item);
    /// Grows the columns to the labels (never shrinks) and writes each label.
    void SetHorizontalHeaderLabels(const QStringList& labels);

    StandardItem* GetRootItem() { return m_rootItem; }
    const StandardItem* GetRootItem() const { return m_rootItem; }
    /// -1 and invalid for an item that is not placed.
    int GetRow(const StandardItem& item) const;
    int GetColumn(const StandardItem& item) const;
    QModelIndex MakeIndex(const StandardItem& item) const;

    Qt::ItemFlags GetDefaultFlags() const { return m_defaultFlags; }
    const StandardItem* GetItemPrototype() const { return m_itemPrototype; }
    /// Takes ownership; the previous prototype is deleted.
    void SetItemPrototype(StandardItem* item);
    int GetSortRole() const { return m_sortRole; }
    void SetSortRole(int role) { m_sortRole = role; }

    /// Sorts by the sort role's values of the column; a non-empty `rows` sorts only those rows
    /// among the places they hold.
    void Sort(int column, Qt::SortOrder order, const std::vector<int>& rows);
    /// Sorts the rows depth first, each subtree kept together and stable among equals. An
    /// empty row travels with the row below it; the empty rows at the end stay there.
    void SortItems(std::function<bool(int, int)> lessThan, const std::vector<int>& rows);

    /// Direction 1 searches forward, any other backward; hits -1 has no limit. Only the
    /// exact, contains, starts-with, ends-with and fixed-string match types ever match.
    QModelIndexList Match(const QModelIndex& start, int role, const QVariant& value, int hits, Qt::MatchFlags flags,
                          int direction) const;
    /// Replaces the text found in an editable cell; an exact match writes `after` itself.
    /// Text that the cell cannot read after the replacement throws the refusal (an
    /// Exception) and writes nothing.
    void ReplaceOne(const QModelIndex& index, int role, const QVariant& before, const QVariant& after,
                    Qt::MatchFlags flags);
    QModelIndexList ReplaceAll(const QModelIndex& start, int role, const QVariant& before, const QVariant& after,
                               int hits, Qt::MatchFlags flags, int direction);
    QModelIndexList ReplaceAll(int role, const QVariant& before, const QVariant& after, Qt::MatchFlags flags);

    /// Called by the items when their value, their children or their place changes.
    void ItemChanged(const StandardItem& item);
    /// Runs `write` with the reports of changed items held back, then reports the rows from
    /// `first` to `last` (their cells and vertical headers) as changed once: for writes into
    /// many rows, each of which would be reported on its own.
    template <class Write>
    void WriteRowsQuietly(int first, int last, Write&& write)
    {
        ++m_quietChanges;
        try {
            write();
        } catch (...) {
            --m_quietChanges;
            throw;
        }
        --m_quietChanges;
        ReportRowsChanged(first, last);
    }

private:
    void ReportRowsChanged(int first, int last);
    /// The slot of a cell, range-checked.
    std::size_t GetSlot(int row, int column) const;
    StandardItem* MakeItem() const;
    void Renumber(std::size_t first);
    bool IsRowEmpty(const QModelIndex& index) const;

    std::vector<StandardItem*> m_horizontalHeaderItems;
    std::vector<StandardItem*> m_items;
    int m_columns = 0;
    Qt::ItemFlags m_defaultFlags = DefaultFlags;
    int m_rows = 0;
    /// WriteRowsQuietly is running: items report no change of their own.
    int m_quietChanges = 0;
    StandardItem* m_itemPrototype = nullptr;
    StandardItem* m_rootItem = nullptr;
    int m_sortRole = Qt::DisplayRole;
    std::vector<StandardItem*> m_verticalHeaderItems;
};

/// Brings any model to the row count by appending or removing rows at the end.
void SetRowCount(QAbstractItemModel& model, int count);
void SetColumnCount(QAbstractItemModel& model, int count);
/// Removes every row and column inside one model reset.
void Clear(QAbstractItemModel& model);

}  // namespace mw::gui
