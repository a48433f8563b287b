#pragma once

#include <string>

#include "presentation/graphics/GraphicsObject.h"

namespace mw::presentation {

/// The base of the background map layers: a new layer goes under the other drawn layers of
/// its view settings and is locked. No properties of its own.
class Map : public GraphicsObject {
public:
    Map(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// On top of the parent's layer list, then under every entry that is not a map layer
    /// or the view's own content, then `locked` set to true (a recorded change).
    explicit Map(ViewSettings& parent);
    /// Directly above the source, its lock kept.
    Map(const Map& other);
    Map& operator=(const Map&) = delete;
    ~Map() override;

    MW_OBJECT_CLASS(Map, GraphicsObject, "mw::presentation::Map", "c9aa1997-ac44-455e-aedd-ef44e6085b75", 1)
};

// Map-service and tile addresses come from project files that others share. The map view
// fetches only what passes IsFetchableUrl and logs addresses only through RedactUrl.

/// An absolute http or https address with a host, in strict syntax and without white space
/// or control characters; checked after the tile template is filled.
bool IsFetchableUrl(const std::string& url);

/// The address for logs: the password of the user part, every query value (a bare query
/// item too) and the fragment replaced by "***"; the rest as it was.
std::string RedactUrl(const std::string& url);

}  // namespace mw::presentation
