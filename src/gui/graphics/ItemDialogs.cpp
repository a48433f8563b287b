/*
 * Defers the object dialog with a zero timer, carrying only the object's id and looking the object
 * up again when the timer fires.
 */
#include "gui/graphics/ItemDialogs.h"

#include <QCoreApplication>
#include <QTimer>

#include "domain/core/Object.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/views/ViewDialogs.h"

namespace mw::gui {

void OpenObjectDialogLater(const domain::Object& object)
{
    const serialization::ObjectIdType id = object.GetObjectId();
    // The application as context keeps the pending call alive when the item that asked is deleted
    // first.
    QTimer::singleShot(0, QCoreApplication::instance(), [id] {
        RunBehindBarrier([&] {
            if (domain::Object* found = FindObject(id)) {
                if (GetViewDialogs().objectDialog) {
                    GetViewDialogs().objectDialog(*found, nullptr);
                }
            }
        });
    });
}

}  // namespace mw::gui
