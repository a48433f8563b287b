#pragma once

#include <QComboBox>

namespace mw::gui {

/// Box of a drawing symbol; its current text is the symbol.
class SymbolEdit : public QComboBox {
    Q_OBJECT

public:
    explicit SymbolEdit(QWidget* parent = nullptr);
};

}  // namespace mw::gui
