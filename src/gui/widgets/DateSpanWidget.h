#pragma once

#include <QWidget>

#include "date/Date.h"

class QToolButton;

namespace mw::gui {

class DateTimeEdit;

/// Two day entries for the first and the last day of a span, between buttons that step the
/// span to the previous and the next period. Spans run from midnight of the first day to
/// the midnight after the last day.
class DateSpanWidget : public QWidget {
    Q_OBJECT

public:
    explicit DateSpanWidget(QWidget* parent = nullptr);

    /// `finish` is exclusive; the finish entry shows the day before it.
    void SetSpan(const date::Date& start, const date::Date& finish);
    void SetStart(const date::Date& start);
    void SetFinish(const date::Date& finish);
    /// Midnight of the first day; invalid when the entry holds no date.
    date::Date GetStart() const;
    /// Midnight after the last day; invalid when the entry holds no date.
    date::Date GetFinish() const;
    void Clear();

    /// A whole year or calendar month moves by a year or a month, other spans by their length.
    void StepPrevious();
    void StepNext();

    DateTimeEdit* GetStartEdit() const { return m_startEdit; }
    DateTimeEdit* GetFinishEdit() const { return m_finishEdit; }
    QToolButton* GetPreviousButton() const { return m_previousButton; }
    QToolButton* GetNextButton() const { return m_nextButton; }

Q_SIGNALS:
    void StartDateChanged();
    void FinishDateChanged();

private:
    void Step(int direction);
    void UpdateButtons();

    DateTimeEdit* m_startEdit;
    DateTimeEdit* m_finishEdit;
    QToolButton* m_previousButton;
    QToolButton* m_nextButton;
};

}  // namespace mw::gui
