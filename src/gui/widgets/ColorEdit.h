#pragma once

#include <QComboBox>

namespace mw::gui {

/// Box of a colour.
class ColorEdit : public QComboBox {
    Q_OBJECT

public:
    explicit ColorEdit(QWidget* parent = nullptr);
};

}  // namespace mw::gui
