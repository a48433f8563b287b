#include "gui/panels/settings/ObjectGridViewColumnsWidget.h"

#include <string>

#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "presentation/views/ObjectGridViewSettings.h"

namespace mw::gui {

namespace {

QStringList ToStringList(const presentation::ObjectGridViewSettings::ColumnList& columns)
{
    QStringList names;
    names.reserve(static_cast<qsizetype>(columns.size()));
    for (const std::string& column : columns) {
        names.append(QString::fromStdString(column));
    }
    return names;
}

}  // namespace

ObjectGridViewColumnsWidget::ObjectGridViewColumnsWidget(presentation::ObjectGridViewSettings& settings,
                                                         const serialization::ClassIdType& rowClassId, QWidget* parent)
    // The base makes the available side a tree.
    : PropertySelectionWidget(ResetButton | SelectedList, parent),
      m_settings(&settings),
      m_defaultColumns(ToStringList(settings.GetDefaultColumns(rowClassId)))
{
    SetAvailableProperties(rowClassId);
    SetSelectedProperties(ToStringList(settings.columns()));
    // Order changes arrive from the selected list's own buttons, outside any barrier.
    connect(this, &ListBuilderWidget::Changed, this, [this] { RunBehindBarrier([this] { WriteColumns(); }); });
}

void ObjectGridViewColumnsWidget::Reset()
{
    SetSelectedProperties(m_defaultColumns);
    PropertySelectionWidget::Reset();
}

void ObjectGridViewColumnsWidget::WriteColumns()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    presentation::ObjectGridViewSettings::ColumnList columns;
    for (const Item& item : GetSelectedItems()) {
        columns.push_back(item.data.toString().toStdString());
    }
    m_settings->columns.Set(columns);
    transaction.Commit(tr("Set columns"));
}

}  // namespace mw::gui
