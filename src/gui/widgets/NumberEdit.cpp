/*
 * Edits a number as text: the line edit holds the value, and each getter parses it afresh. The
 * setters switch the type unless it is fixed, format the value and record the text as accepted.
 * Enter and a real loss of focus check the typed text against the type and, if it is refused,
 * bring the accepted text back with a message. Stepping reads through a getter and writes through
 * the matching setter, so its result becomes accepted text too.
 */
#include "gui/widgets/NumberEdit.h"

#include <cmath>
#include <limits>

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include "domain/core/Quantity.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// Serves stepBy only; typed text is judged by ReadText, which gets the type in its prototype.
bool IsNonNegative(NumberEdit::Type type)
{
    return type == NumberEdit::NonNegativeReal || type == NumberEdit::NonNegativePercentage ||
           type == NumberEdit::NonNegativeInteger || type == NumberEdit::NonNegativeQuantity;
}

}  // namespace

NumberEdit::NumberEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    SetType(Real, false);
}

void NumberEdit::SetType(Type type, bool fixed)
{
    m_type = type;
    m_fixedType = fixed;
    setButtonSymbols(type == Real ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
}

void NumberEdit::SetType(int type, bool fixed)
{
    // Checked before the cast, as the number may come from stored data and the switch in stepBy
    // has no default branch.
    ASSERT(type >= Real && type <= NonNegativeQuantity);
    SetType(static_cast<Type>(type), fixed);
}

// A type that is not fixed loses its non-negative form here: SetValue turns NonNegativeReal into
// Real. Fix the type where the restriction has to last.
void NumberEdit::Retype(Type type)
{
    if (!m_fixedType) {
        SetType(type, false);
    }
}

std::optional<double> NumberEdit::GetValue() const
{
    bool ok = false;
    const double value = ToDouble(lineEdit()->text(), QLocale(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

void NumberEdit::SetValue(double value)
{
    Retype(Real);
    SetAcceptedText(ToString(value, QLocale(), m_decimals, false));
}

void NumberEdit::SetValue(double value, const QString& unit)
{
    SetQuantity(domain::Quantity(value, unit.toStdString()));
}

std::optional<double> NumberEdit::GetPercentage() const
{
    bool ok = false;
    const double fraction = FromPercentage(lineEdit()->text(), QLocale(), &ok);
    return ok ? std::optional<double>(fraction) : std::nullopt;
}

// The text is all that is kept, so rounding sticks: after 0.125 is shown as "13%", GetPercentage
// gives 0.13.
void NumberEdit::SetPercentage(double fraction)
{
    Retype(Percentage);
    SetAcceptedText(ToPercentage(fraction));
}

std::optional<int> NumberEdit::GetInteger() const
{
    const std::optional<double> value = GetValue();
    if (!value) {
        return std::nullopt;
    }
    const double rounded = std::round(*value);
    // Tested before the cast, because converting a double outside the range of int is undefined.
    // The negated form also turns NaN away, as its comparisons are false. 2147483647.4 rounds to
    // the largest int and passes; 2147483648 gives no value.
    if (!(rounded >= static_cast<double>(std::numeric_limits<int>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<int>::max()))) {
        return std::nullopt;
    }
    return static_cast<int>(rounded);
}

void NumberEdit::SetInteger(int value)
{
    Retype(Integer);
    SetAcceptedText(ToString(static_cast<double>(value), QLocale(), 0, false));
}

domain::Quantity NumberEdit::GetQuantity() const
{
    return ToQuantity(lineEdit()->text());
}

void NumberEdit::SetQuantity(const domain::Quantity& quantity)
{
    Retype(Quantity);
    // Kept for MakeRefusalText, which passes it on so that a typed unit is compared with this one.
    m_unit = QString::fromStdString(quantity.GetUnit());
    SetAcceptedText(ToString(quantity, QLocale(), m_decimals, false));
}

QString NumberEdit::GetText() const
{
    return lineEdit()->text();
}

QString NumberEdit::MakeRefusalText() const
{
    // The item carries no value, only what the text is to be read against. The same prototype goes
    // to the check and to the message, so both speak of the same type and unit.
    NumberItem item;
    item.type = m_type;
    item.decimals = m_decimals;
    item.unit = m_unit;
    const QVariant prototype = QVariant::fromValue(item);
    const QString typed = lineEdit()->text();
    if (ReadText(typed, prototype).refusal == TextRefusal::None) {
        return {};
    }
    return MakeUnreadableTextMessage(typed, prototype, -1, TextPlace::Field);
}

bool NumberEdit::IsAcceptableText() const
{
    return MakeRefusalText().isEmpty();
}

void NumberEdit::SetAcceptedText(const QString& text)
{
    // Stored first, since setText emits textChanged at once and its listeners may already cause a
    // check.
    m_acceptedText = text;
    lineEdit()->setText(text);
}

// Accepting makes the current text the one that a later refusal returns to. In a cell's editor
// nothing is checked or stored.
bool NumberEdit::TakeOrRefuseText()
{
    if (IsCellEditor(*this)) {
        return true;
    }
    const QString refusal = MakeRefusalText();
    if (refusal.isEmpty()) {
        m_acceptedText = lineEdit()->text();
        return true;
    }
    RefuseTypedText(*lineEdit(), m_acceptedText, refusal);
    return false;
}

void NumberEdit::focusInEvent(QFocusEvent* event)
{
    // Text set by the line edit's own setters counts as the value the edit starts from.
    if (IsAcceptableText()) {
        m_acceptedText = lineEdit()->text();
    }
    QAbstractSpinBox::focusInEvent(event);
}

void NumberEdit::focusOutEvent(QFocusEvent* event)
{
    if (EndsEdit(*event)) {
        // Comes before the base class, which emits editingFinished: its listeners then read the
        // restored text and not the refused one.
        TakeOrRefuseText();
    }
    QAbstractSpinBox::focusOutEvent(event);
}

void NumberEdit::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !TakeOrRefuseText()) {
        // Refused: the dialog behind stays open with the field.
        selectAll();
        // Skipping the base class also means that this key press emits no editingFinished.
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

QSize NumberEdit::sizeHint() const
{
    return lineEdit()->sizeHint();
}

QSize NumberEdit::minimumSizeHint() const
{
    return lineEdit()->minimumSizeHint();
}

// Text without a value counts as 0. A step that would leave the allowed range is dropped, not
// clamped: "3" in a NonNegativeInteger stepped by -10 stays "3".
void NumberEdit::stepBy(int steps)
{
    const bool nonNegative = IsNonNegative(m_type);
    switch (m_type) {
    case Real:
    case NonNegativeReal: {
        const double value = GetValue().value_or(0.0) + steps;
        if (!nonNegative || value >= 0.0) {
            SetValue(value);
        }
        break;
    }
    case Percentage:
    case NonNegativePercentage: {
        // One step is one percentage point: "5%" stepped by 1 gives 0.05 + 0.01 and shows "6%".
        const double fraction = GetPercentage().value_or(0.0) + steps * 0.01;
        if (!nonNegative || fraction >= 0.0) {
            SetPercentage(fraction);
        }
        break;
    }
    case Integer:
    case NonNegativeInteger: {
        // Added in long long, so that a step from the largest int overflows nothing and is caught
        // by the range test.
        const long long value = static_cast<long long>(GetInteger().value_or(0)) + steps;
        if ((!nonNegative || value >= 0) && value >= std::numeric_limits<int>::min() &&
            value <= std::numeric_limits<int>::max()) {
            SetInteger(static_cast<int>(value));
        }
        break;
    }
    case Quantity:
    case NonNegativeQuantity: {
        const domain::Quantity current = GetQuantity();
        const double value = (current.IsValid() ? current.GetValue() : 0.0) + steps;
        if (!nonNegative || value >= 0.0) {
            // Steps the number in the unit that was typed, without converting it; that unit then
            // becomes the remembered one.
            SetQuantity(domain::Quantity(value, current.GetUnit()));
        }
        break;
    }
    }
}

QAbstractSpinBox::StepEnabled NumberEdit::stepEnabled() const
{
    // Both directions stay enabled at a limit; stepBy is what ignores the step there.
    return StepUpEnabled | StepDownEnabled;
}

void RefuseTypedText(QLineEdit& field, const QString& accepted, const QString& refusal)
{
    field.setText(accepted);
    field.setModified(false);
    // Nothing is thrown: the exception is only wrapped for the reporter, and control returns to
    // the caller.
    ReportException(std::make_exception_ptr(Exception(refusal)));
}

bool IsCellEditor(const QWidget& editor)
{
    // A cell's editor lives in the viewport of its item view.
    const QWidget* viewport = editor.parentWidget();
    // A parent without a parent of its own gives a null cast and thus false.
    return viewport != nullptr && qobject_cast<const QAbstractItemView*>(viewport->parentWidget()) != nullptr;
}

bool EndsEdit(const QFocusEvent& event)
{
    return event.reason() != Qt::PopupFocusReason && event.reason() != Qt::ActiveWindowFocusReason;
}

}  // namespace mw::gui
