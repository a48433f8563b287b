#include "gui/widgets/ColorEdit.h"

namespace mw::gui {

ColorEdit::ColorEdit(QWidget* parent) : QComboBox(parent) {}

}  // namespace mw::gui
