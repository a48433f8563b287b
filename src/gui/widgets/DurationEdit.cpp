#include "gui/widgets/DurationEdit.h"

namespace mw::gui {

DurationEdit::DurationEdit(QWidget* parent) : QLineEdit(parent) {}

}  // namespace mw::gui
