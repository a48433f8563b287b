#include "gui/shell/standins/Help.h"

#include <QObject>
#include <QVariant>

namespace mw::gui {

namespace {
/// The dynamic property that carries the topic.
constexpr const char* kHelpTopicProperty = "helpTopic";
}

void SetHelpTopic(QObject& object, HelpTopic topic)
{
    object.setProperty(kHelpTopicProperty, topic == 0 ? QVariant() : QVariant(topic));
}

bool IsShowBoundingBoxes()
{
    return false;
}

}  // namespace mw::gui
