#pragma once

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QString>

#include "date/Date.h"
#include "gui/foundation/ItemTypes.h"

namespace mw::domain {
class Calendar;
}

namespace mw::gui {

/// Editable box of a point in time in a date-time format, with the calendar and the work-date
/// mode that place a picked day in work time and the day its pop-up shows without a date.
/// The value lives only in the text: every getter reads it again. The pop-up is a month
/// calendar made at each opening.
class DateTimeEdit : public QComboBox {
    Q_OBJECT

public:
    DateTimeEdit(const QString& format, QWidget* parent = nullptr);
    /// The locale's short date-time format.
    explicit DateTimeEdit(QWidget* parent = nullptr);

    const QString& GetFormat() const { return m_format; }
    /// Does not take ownership; the calendar must outlive the editor's use of it.
    void SetCalendar(const domain::Calendar* calendar) { m_calendar = calendar; }
    const domain::Calendar* GetCalendar() const { return m_calendar; }
    void SetMode(WorkDateMode mode) { m_mode = mode; }
    WorkDateMode GetMode() const { return m_mode; }
    /// The mode as a number: 0 keeps midnight, 1 the day's first work, 2 its last work.
    void SetWorkDateType(int type);
    int GetWorkDateType() const { return m_mode; }
    void SetDefaultDate(const date::Date& date) { m_defaultDate = date; }
    const date::Date& GetDefaultDate() const { return m_defaultDate; }

    /// The text read leniently; invalid for text that reads as no date of the years 2000 to 2099.
    date::Date GetDateTime() const;
    QDateTime GetQDateTime() const;
    QDate GetDate() const;
    /// Writes the date in the format (empty for an invalid date); emits DateChanged() when the
    /// text now reads as another date than before.
    void SetDateTime(const date::Date& date);
    void SetDateTime(const QDateTime& dateTime);
    /// Midnight of the day.
    void SetDate(const QDate& day);
    /// The same as SetDateTime: the date as the format shows it.
    void SetDate(const date::Date& date) { SetDateTime(date); }

    /// The open calendar pop-up, or null.
    QWidget* GetPopup() const { return m_popup; }

    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    void DateChanged();
    /// A day was picked in the pop-up, also when it was the one shown.
    void DatePicked();

private:
    void OnDayClicked(const QDate& day);

    /// The pop-up deletes itself when it closes, so a guarded pointer.
    QPointer<QWidget> m_popup;
    const domain::Calendar* m_calendar = nullptr;
    QString m_format;
    WorkDateMode m_mode = NoAdjustment;
    date::Date m_defaultDate;
};

/// A new editor of days without a time of day, in the locale's short date format.
/// Ownership goes to `parent`.
DateTimeEdit* CreateDateEdit(QWidget* parent);

}  // namespace mw::gui
