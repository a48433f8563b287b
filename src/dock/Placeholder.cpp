#include "dock/Placeholder.h"

#include "dock/DockManager.h"
#include "dock/DropArea.h"
#include "utils/Exception.h"

namespace mw::dock {

Placeholder::Placeholder(const QString& name)
{
    setObjectName(name);
    DockManager::GetInstance().PlaceholderCreated(*this);
}

Placeholder::~Placeholder()
{
    DockManager::GetInstance().PlaceholderDestroyed(*this);
}

DropArea* Placeholder::GetDropArea() const
{
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* area = qobject_cast<DropArea*>(widget)) {
            return area;
        }
    }
    return nullptr;
}

void Placeholder::ReplaceWith(Frame& frame)
{
    DropArea* area = GetDropArea();
    ASSERT(area);
    area->ReplaceWithFrame(*this, frame);
}

}  // namespace mw::dock
