#include "gui/widgets/NumberEdit.h"

#include <cmath>
#include <limits>

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "domain/core/Quantity.h"
#include "gui/foundation/ValueText.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// Digits may be grouped with spaces or no-break spaces; "." or "," separates the decimals.
const char* const kRealPattern = "[+-]?[0-9\\s\\x{00a0}]*([.,][0-9]*)?";
const char* const kNonNegativeRealPattern = "[0-9\\s\\x{00a0}]*([.,][0-9]*)?";
const char* const kPercentagePattern = "[+-]?[0-9\\s\\x{00a0}]*([.,][0-9]*)?%?";
const char* const kNonNegativePercentagePattern = "[0-9\\s\\x{00a0}]*([.,][0-9]*)?%?";
const char* const kIntegerPattern = "[+-]?[0-9\\s\\x{00a0}]*";
const char* const kNonNegativeIntegerPattern = "[0-9\\s\\x{00a0}]*";
// The number-and-unit form that ToQuantity reads.
const char* const kQuantityPattern =
    "^([+-]?[\\d\\s\\x{00a0}]*(?:[.,]\\d*)?)\\s*([[:alpha:]](?:\\p{No}|\\w)*(?:\\s*\\/\\s*[[:alpha:]](?:\\p{No}|\\w)*)?)?$";
const char* const kNonNegativeQuantityPattern =
    "^([\\d\\s\\x{00a0}]*(?:[.,]\\d*)?)\\s*([[:alpha:]](?:\\p{No}|\\w)*(?:\\s*\\/\\s*[[:alpha:]](?:\\p{No}|\\w)*)?)?$";

const char* GetPattern(NumberEdit::Type type)
{
    switch (type) {
    case NumberEdit::Real:
        return kRealPattern;
    case NumberEdit::NonNegativeReal:
        return kNonNegativeRealPattern;
    case NumberEdit::Percentage:
        return kPercentagePattern;
    case NumberEdit::NonNegativePercentage:
        return kNonNegativePercentagePattern;
    case NumberEdit::Integer:
        return kIntegerPattern;
    case NumberEdit::NonNegativeInteger:
        return kNonNegativeIntegerPattern;
    case NumberEdit::Quantity:
        return kQuantityPattern;
    case NumberEdit::NonNegativeQuantity:
        return kNonNegativeQuantityPattern;
    }
    ASSERT(false);
    return kRealPattern;
}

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
    // Without the Unicode option \w, [[:alpha:]] and \d would miss "m³" and non-Latin units.
    const QRegularExpression expression(QString::fromLatin1(GetPattern(type)),
                                        QRegularExpression::UseUnicodePropertiesOption);
    auto* validator = new QRegularExpressionValidator(expression, this);
    lineEdit()->setValidator(validator);
    // Steps of an editor whose type follows its values retype it each time.
    delete m_validator;
    m_validator = validator;
    setButtonSymbols(type == Real ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
}

void NumberEdit::SetType(int type, bool fixed)
{
    ASSERT(type >= Real && type <= NonNegativeQuantity);
    SetType(static_cast<Type>(type), fixed);
}

void NumberEdit::Retype(Type type)
{
    if (!m_fixedType) {
        SetType(type, false);
    }
}

std::optional<double> NumberEdit::GetValue() const
{
    bool ok = false;
    const double value = ToDouble(text(), QLocale(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

void NumberEdit::SetValue(double value)
{
    Retype(Real);
    lineEdit()->setText(ToString(value, QLocale(), m_decimals, false));
}

void NumberEdit::SetValue(double value, const QString& unit)
{
    SetQuantity(domain::Quantity(value, unit.toStdString()));
}

std::optional<double> NumberEdit::GetPercentage() const
{
    bool ok = false;
    const double fraction = FromPercentage(text(), QLocale(), &ok);
    return ok ? std::optional<double>(fraction) : std::nullopt;
}

void NumberEdit::SetPercentage(double fraction)
{
    Retype(Percentage);
    lineEdit()->setText(ToPercentage(fraction));
}

std::optional<int> NumberEdit::GetInteger() const
{
    const std::optional<double> value = GetValue();
    if (!value) {
        return std::nullopt;
    }
    const double rounded = std::round(*value);
    if (!(rounded >= static_cast<double>(std::numeric_limits<int>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<int>::max()))) {
        return std::nullopt;
    }
    return static_cast<int>(rounded);
}

void NumberEdit::SetInteger(int value)
{
    Retype(Integer);
    lineEdit()->setText(ToString(static_cast<double>(value), QLocale(), 0, false));
}

domain::Quantity NumberEdit::GetQuantity() const
{
    return ToQuantity(text());
}

void NumberEdit::SetQuantity(const domain::Quantity& quantity)
{
    Retype(Quantity);
    lineEdit()->setText(ToString(quantity, QLocale(), m_decimals, false));
}

QString NumberEdit::GetText() const
{
    return text();
}

QSize NumberEdit::sizeHint() const
{
    return lineEdit()->sizeHint();
}

QSize NumberEdit::minimumSizeHint() const
{
    return lineEdit()->minimumSizeHint();
}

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
        const double fraction = GetPercentage().value_or(0.0) + steps * 0.01;
        if (!nonNegative || fraction >= 0.0) {
            SetPercentage(fraction);
        }
        break;
    }
    case Integer:
    case NonNegativeInteger: {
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
            SetQuantity(domain::Quantity(value, current.GetUnit()));
        }
        break;
    }
    }
}

QAbstractSpinBox::StepEnabled NumberEdit::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}

}  // namespace mw::gui
