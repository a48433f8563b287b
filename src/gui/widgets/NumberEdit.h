#pragma once

#include <optional>

#include <QAbstractSpinBox>
#include <QString>

class QValidator;

namespace mw::domain {
class Quantity;
}

namespace mw::gui {

/// Editor of numbers of a kind (real, percentage, integer, quantity, each also non-negative)
/// shown with a number of decimals. The line edit accepts only text of the kind; the getters
/// give no value for text that does not read as a number. Listen to `editingFinished` or to
/// the line edit's `textChanged`.
class NumberEdit : public QAbstractSpinBox {
    Q_OBJECT

public:
    enum Type {
        Real = 0,
        NonNegativeReal = 1,
        Percentage = 2,
        NonNegativePercentage = 3,
        Integer = 4,
        NonNegativeInteger = 5,
        Quantity = 6,
        NonNegativeQuantity = 7,
    };

    /// A Real editor whose type follows the setters, with the project's decimals.
    explicit NumberEdit(QWidget* parent = nullptr);

    /// Installs the type's validator and buttons; the text is not touched. A fixed type stays
    /// when a setter of another kind writes a value.
    void SetType(Type type, bool fixed);
    /// The same for a kind stored as a number (0 to 7); fails its check for another number.
    void SetType(int type, bool fixed);
    Type GetType() const { return m_type; }
    bool IsFixedType() const { return m_fixedType; }
    /// -1: the project's decimal places; QLocale::FloatingPointShortest: the shortest exact digits.
    void SetDecimals(int decimals) { m_decimals = decimals; }
    int GetDecimals() const { return m_decimals; }

    std::optional<double> GetValue() const;
    void SetValue(double value);
    /// A quantity of the value in the unit, without material.
    void SetValue(double value, const QString& unit);
    /// The text as a fraction: "12.5 %" gives 0.125.
    std::optional<double> GetPercentage() const;
    /// Shown as whole percent: 0.125 shows "13%".
    void SetPercentage(double fraction);
    /// The number rounded half away from zero.
    std::optional<int> GetInteger() const;
    void SetInteger(int value);
    /// The number and its unit; invalid when the text does not read as one.
    domain::Quantity GetQuantity() const;
    void SetQuantity(const domain::Quantity& quantity);
    /// The text as typed.
    QString GetText() const;

    /// The text field, for alignment and focus by the item views.
    using QAbstractSpinBox::lineEdit;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    /// Switches to `type` unless the type is fixed.
    void Retype(Type type);

    /// The validator of the current type, owned by the editor.
    QValidator* m_validator = nullptr;
    Type m_type = Real;
    int m_decimals = -1;
    bool m_fixedType = false;
};

}  // namespace mw::gui
