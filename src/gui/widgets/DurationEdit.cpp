/*
 * Edits a duration as free text and keeps the last text that could stand as a fallback.
 * SetDuration, gaining focus and a passed check store that fallback in m_acceptedText; Enter and
 * the end of an edit run TakeOrRefuseText, which stores the new text or refuses it. ReadDuration
 * does the parsing with m_calendar, so the calendar has to be set before durations are written or
 * read.
 */
#include "gui/widgets/DurationEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/widgets/NumberEdit.h"

namespace mw::gui {

DurationEdit::DurationEdit(QWidget* parent) : QLineEdit(parent) {}

void DurationEdit::SetDuration(const date::TimeDuration& duration)
{
    m_acceptedText = ToString(duration, m_calendar);
    setText(m_acceptedText);
}

date::TimeDuration DurationEdit::GetDuration() const
{
    const DurationReading reading = ReadDuration(text().trimmed(), m_calendar);
    return reading.readable ? reading.duration : date::TimeDuration();
}

bool DurationEdit::IsAcceptableText() const
{
    const QString typed = text().trimmed();
    return typed.isEmpty() || ReadDuration(typed, m_calendar).readable;
}

bool DurationEdit::TakeOrRefuseText()
{
    // A cell editor passes here whatever its text is, since the short circuit skips the check.
    if (IsCellEditor(*this) || IsAcceptableText()) {
        m_acceptedText = text();
        return true;
    }
    const QString refusal = MakeUnreadableTextMessage(text(), QVariant::fromValue(date::TimeDuration()), -1,
                                                      TextPlace::Field);
    RefuseTypedText(*this, m_acceptedText, refusal);
    return false;
}

void DurationEdit::focusInEvent(QFocusEvent* event)
{
    // Unreadable text must not become the fallback, so the older one is kept.
    if (IsAcceptableText()) {
        m_acceptedText = text();
    }
    QLineEdit::focusInEvent(event);
}

void DurationEdit::focusOutEvent(QFocusEvent* event)
{
    // The check runs before the base handler, which may emit editingFinished.
    if (EndsEdit(*event)) {
        TakeOrRefuseText();
    }
    QLineEdit::focusOutEvent(event);
}

void DurationEdit::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !TakeOrRefuseText()) {
        // Refused: the dialog behind stays open with the field.
        selectAll();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace mw::gui
