#pragma once

#include <QAbstractSpinBox>

namespace mw::gui {

/// Editor of numbers of a kind (real, percentage, integer, quantity, each also non-negative)
/// shown with a number of decimals.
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

    explicit NumberEdit(QWidget* parent = nullptr);

    /// -1: the project's decimal places; QLocale::FloatingPointShortest: the shortest exact digits.
    void SetType(int type, int decimals);
    int GetType() const { return m_type; }
    void SetDecimals(int decimals) { m_decimals = decimals; }
    int GetDecimals() const { return m_decimals; }

    /// The text field, for alignment and focus by the item views.
    using QAbstractSpinBox::lineEdit;

private:
    int m_type = Real;
    int m_decimals = -1;
};

}  // namespace mw::gui
