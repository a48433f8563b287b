#pragma once

#include <QLineEdit>

#include "date/TimeDuration.h"

namespace mw::domain {
class Calendar;
}

namespace mw::gui {

/// Line editor of a duration; with a calendar the duration is work time of that calendar,
/// whose hours per day, week, month and year convert the units. Text that does not read as
/// a duration is refused when the editing ends (Enter, the focus leaving), with a message of
/// what the field takes, and the text it had before comes back.
class DurationEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit DurationEdit(QWidget* parent = nullptr);

    /// Does not take ownership; null counts in the project's default calendar.
    void SetCalendar(const domain::Calendar* calendar) { m_calendar = calendar; }
    const domain::Calendar* GetCalendar() const { return m_calendar; }

    void SetDuration(const date::TimeDuration& duration);
    /// Invalid for text that does not read as a duration.
    date::TimeDuration GetDuration() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// True when the text may end the edit: blank, or a duration.
    bool IsAcceptableText() const;
    /// Ends an edit: true when the text may stand, else the refusal.
    bool TakeOrRefuseText();

    const domain::Calendar* m_calendar = nullptr;
    /// The text that a refused edit comes back to.
    QString m_acceptedText;
};

}  // namespace mw::gui
