/*
 * Stacks a filter field over a symbol table and connects them: typed text narrows the table, and a
 * click in the table goes out as this widget's own signal.
 */
#include "gui/widgets/SymbolPickerWidget.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "gui/widgets/SymbolTableWidget.h"

namespace mw::gui {

SymbolPickerWidget::SymbolPickerWidget(QWidget* parent) : SymbolPickerWidget(QStringList(), parent) {}

SymbolPickerWidget::SymbolPickerWidget(const QStringList& symbols, QWidget* parent)
    : QFrame(parent), m_filterEdit(new QLineEdit(this)), m_table(new SymbolTableWidget(symbols, 5, 8, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_filterEdit->setPlaceholderText(tr("Filter symbols"));
    m_filterEdit->setClearButtonEnabled(true);
    layout->addWidget(m_filterEdit);
    layout->addWidget(m_table);
    connect(m_filterEdit, &QLineEdit::textChanged, m_table, &SymbolTableWidget::SetFilter);
    // The picker neither stores the choice nor closes itself; SymbolEdit does both on this signal.
    connect(m_table, &SymbolTableWidget::Clicked, this, &SymbolPickerWidget::Clicked);
}

SymbolPickerWidget::~SymbolPickerWidget() = default;

}  // namespace mw::gui
