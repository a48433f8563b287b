/*
 * Writes an object set to a stream by handing it to the serialization value printer.
 */
#include "gui/foundation/ViewTypes.h"

#include <ostream>

#include "domain/core/Object.h"
#include "serialization/ValuePrinter.h"

namespace mw::gui {

void WriteObjectSet(std::ostream& stream, const ObjectSet& objects)
{
    serialization::detail::WriteValue(stream, objects);
}

}  // namespace mw::gui
