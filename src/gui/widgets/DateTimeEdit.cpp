#include "gui/widgets/DateTimeEdit.h"

namespace mw::gui {

DateTimeEdit::DateTimeEdit(const QString& format, QWidget* parent) : QComboBox(parent), m_format(format)
{
    setEditable(true);
}

}  // namespace mw::gui
