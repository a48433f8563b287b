#include "gui/widgets/ObjectComboBox.h"

#include <utility>

namespace mw::gui {

ObjectComboBox::ObjectComboBox(ClassIdSet classIds, int flags, Filter filter, QWidget* parent)
    : QComboBox(parent), m_classIds(std::move(classIds)), m_flags(flags), m_filter(std::move(filter))
{
}

}  // namespace mw::gui
