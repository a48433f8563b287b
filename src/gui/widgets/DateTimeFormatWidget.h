#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace mw::gui {

/// Composes a date-time format (Qt's format letters) from choices: the order of day, month
/// and year, how each part of the date and the time is written, the separators and the 12-
/// or 24-hour clock; shows the format and a sample of the current time. A typed format sets
/// the choices that come nearest to it.
class DateTimeFormatWidget : public QWidget {
    Q_OBJECT

public:
    explicit DateTimeFormatWidget(QWidget* parent);

    /// Writes the format text, which sets the choices and the sample.
    void SetFormat(const QString& format);
    /// The format built from the choices (not the typed text).
    QString GetFormat() const;

    QString GetYearFormat() const;
    QString GetMonthFormat() const;
    QString GetDayFormat() const;
    QString GetHourFormat() const;
    QString GetMinuteFormat() const;
    QString GetSecondFormat() const;

    QComboBox& GetOrderCombo() const { return *m_orderCombo; }
    QComboBox& GetDateSeparatorCombo() const { return *m_dateSeparatorCombo; }
    QComboBox& GetYearCombo() const { return *m_yearCombo; }
    QComboBox& GetMonthCombo() const { return *m_monthCombo; }
    QComboBox& GetDayCombo() const { return *m_dayCombo; }
    QComboBox& GetTimeSeparatorCombo() const { return *m_timeSeparatorCombo; }
    QComboBox& GetHourCombo() const { return *m_hourCombo; }
    QComboBox& GetMinuteCombo() const { return *m_minuteCombo; }
    QComboBox& GetSecondCombo() const { return *m_secondCombo; }
    QCheckBox& GetTwentyFourHourCheck() const { return *m_twentyFourHourCheck; }
    QLineEdit& GetFormatEdit() const { return *m_formatEdit; }
    QLineEdit& GetSampleEdit() const { return *m_sampleEdit; }

private:
    void OnChoiceChanged();
    void OnFormatTextChanged(const QString& text);

    QComboBox* m_orderCombo;
    QComboBox* m_dateSeparatorCombo;
    QComboBox* m_yearCombo;
    QComboBox* m_monthCombo;
    QComboBox* m_dayCombo;
    QComboBox* m_timeSeparatorCombo;
    QComboBox* m_hourCombo;
    QComboBox* m_minuteCombo;
    QComboBox* m_secondCombo;
    QCheckBox* m_twentyFourHourCheck;
    QLineEdit* m_formatEdit;
    QLineEdit* m_sampleEdit;
    bool m_updating = false;
};

}  // namespace mw::gui
