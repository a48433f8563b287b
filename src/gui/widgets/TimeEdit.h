#pragma once

#include <QLineEdit>

namespace mw::gui {

/// Line editor of a time of day.
class TimeEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TimeEdit(QWidget* parent = nullptr);
};

}  // namespace mw::gui
