#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

class QLineEdit;

namespace mw::gui {

class SymbolTableWidget;

/// The content of the symbol editor's pop-up: a filter field over a table of symbols in
/// 5 rows of 8.
class SymbolPickerWidget : public QFrame {
    Q_OBJECT

public:
    /// The default symbols.
    explicit SymbolPickerWidget(QWidget* parent = nullptr);
    /// An empty list takes the default symbols.
    SymbolPickerWidget(const QStringList& symbols, QWidget* parent);
    ~SymbolPickerWidget() override;

    QLineEdit& GetFilterEdit() const { return *m_filterEdit; }
    SymbolTableWidget& GetTable() const { return *m_table; }

Q_SIGNALS:
    /// The symbol the user clicked in the table.
    void Clicked(const QString& symbol);

private:
    QLineEdit* m_filterEdit;
    SymbolTableWidget* m_table;
};

}  // namespace mw::gui
