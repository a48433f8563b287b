#include "gui/widgets/NumberEdit.h"

namespace mw::gui {

NumberEdit::NumberEdit(QWidget* parent) : QAbstractSpinBox(parent) {}

void NumberEdit::SetType(int type, int decimals)
{
    m_type = type;
    m_decimals = decimals;
}

}  // namespace mw::gui
