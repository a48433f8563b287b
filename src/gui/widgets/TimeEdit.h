#pragma once

#include <QLineEdit>

#include "date/TimeDuration.h"

namespace mw::gui {

/// Line editor of a time of day in the locale's short time format.
class TimeEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TimeEdit(QWidget* parent = nullptr);

    /// Empty text for an invalid time.
    void SetTime(const date::TimeDuration& timeOfDay);
    /// Reads "7:30", "7.30" or the locale's forms; invalid for text that does not read.
    date::TimeDuration GetTime() const;
};

}  // namespace mw::gui
