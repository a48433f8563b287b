#pragma once

#include <optional>

#include <QAbstractSpinBox>
#include <QString>

class QFocusEvent;
class QLineEdit;


namespace mw::domain {
class Quantity;
}

namespace mw::gui {

/// Editor of numbers of a kind (real, percentage, integer, quantity, each also non-negative)
/// shown with a number of decimals. The field shows what is typed; when the editing ends
/// (Enter, the focus leaving) text that does not read as the kind, a unit of another kind than
/// the one set, or a negative number where the type takes none is refused with a message of
/// what it takes, and the text it had before comes back. The getters give no value for text
/// that is no number. Listen to `editingFinished` or to the line edit's `textChanged`.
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

    /// Installs the type's buttons; the text is not touched. A fixed type stays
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
    /// The text as typed, line breaks of a paste kept (the spin box's own text shows them as
    /// blanks, which would read as digit groups).
    QString GetText() const;

    /// Whether the text may end an edit: blank, or a value of the type (in the unit's kind).
    bool IsAcceptableText() const;
    /// Why the text may not end an edit, in the words of the refusal; empty when it may.
    QString MakeRefusalText() const;

    /// The text field, for alignment and focus by the item views.
    using QAbstractSpinBox::lineEdit;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// Switches to `type` unless the type is fixed.
    void Retype(Type type);
    /// Sets a value's text, which an edit that is refused comes back to.
    void SetAcceptedText(const QString& text);
    /// Ends an edit: true when the text may stand; else the text before the edit comes back
    /// and the refusal is shown.
    bool TakeOrRefuseText();

    /// The text that a refused edit comes back to.
    QString m_acceptedText;
    /// The unit of the quantity last set, whose kind a typed unit keeps to.
    QString m_unit;
    Type m_type = Real;
    int m_decimals = -1;
    bool m_fixedType = false;
};

/// Ends the edit of a field whose text is refused: `accepted` comes back before the refusal
/// opens, as the message taking the focus ends the editing once more.
void RefuseTypedText(QLineEdit& field, const QString& accepted, const QString& refusal);
/// Whether `editor` is a cell's editor, whose text the item delegate reads with the cell's own
/// value and refuses there.
bool IsCellEditor(const QWidget& editor);
/// Whether a loss of the focus ends a field's edit: a context menu or another window in front
/// does not.
bool EndsEdit(const QFocusEvent& event);

}  // namespace mw::gui
