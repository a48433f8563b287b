#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>

namespace mw::gui {

/// A scrollable grid of symbols drawn large: the user's recently clicked symbols first,
/// then the rest in their own order; a tool tip names the symbol under the pointer, and a
/// filter keeps the symbols whose Unicode names contain its text. A click stores the
/// symbol as the most recent one in the settings ("recentSymbols").
class SymbolTableWidget : public QAbstractScrollArea {
    Q_OBJECT

public:
    /// The default symbols, 5 rows by 8 columns.
    explicit SymbolTableWidget(QWidget* parent = nullptr);
    /// An empty list takes the default symbols. `rows` is the number of rows shown at once.
    SymbolTableWidget(const QStringList& symbols, int rows, int columns, QWidget* parent = nullptr);
    ~SymbolTableWidget() override;

    /// Keeps the symbols whose names contain the text, ignoring case; empty keeps all.
    void SetFilter(const QString& filter);

    /// The symbol in the cell at a point of the viewport; empty where there is none.
    QString GetSymbolAt(const QPoint& position) const;
    /// The symbols that pass the filter, in table order.
    const QStringList& GetVisibleSymbols() const { return m_visible; }

    /// Every code point of the geometric shapes, miscellaneous symbols, dingbats,
    /// miscellaneous symbols and arrows, and geometric shapes extended blocks, in order.
    static QStringList GetDefaultSymbols();
    /// The Unicode name of the symbol's first code point; empty for none.
    static QString GetSymbolName(const QString& symbol);

Q_SIGNALS:
    void Clicked(const QString& symbol);

protected:
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QSize viewportSizeHint() const override;

private:
    int m_rows;
    int m_columns;
    int m_cellWidth = 40;
    int m_cellHeight = 40;
    QStringList m_symbols;
    QStringList m_visible;
    QStringList m_recent;
    QString m_filter;
};

}  // namespace mw::gui
