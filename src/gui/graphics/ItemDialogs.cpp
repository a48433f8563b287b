#include "gui/graphics/ItemDialogs.h"

#include <QCoreApplication>
#include <QTimer>

#include "domain/core/Object.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/properties/ObjectHelpers.h"

namespace mw::gui {

void OpenObjectDialogLater(const domain::Object& object)
{
    const serialization::ObjectIdType id = object.GetObjectId();
    QTimer::singleShot(0, QCoreApplication::instance(), [id] {
        RunBehindBarrier([&] {
            if (domain::Object* found = FindObject(id)) {
                ObjectDialog dialog(*found, nullptr);
                dialog.exec();
            }
        });
    });
}

}  // namespace mw::gui
