/*
 * Constructs page set-up objects and gives access to the six header and footer texts by type and
 * position. GetHeader and SetHeader carry the same mapping from the two enums to the properties,
 * so a change to one has to be made in the other.
 */
#include "presentation/reports/PrintSettings.h"

#include "utils/Exception.h"

namespace mw::presentation {

PrintSettings::PrintSettings(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId)
{
}

PrintSettings::PrintSettings(domain::Object& parent) : Object(parent) {}

// Each value is read from `other` and put into a property owned by this object. A property added
// to the class also belongs in this list; otherwise its copy silently falls back to the default in
// the header.
PrintSettings::PrintSettings(const PrintSettings& other)
    : Object(other),
      layoutPageSizeWidth{this, other.layoutPageSizeWidth()},
      layoutPageSizeHeight{this, other.layoutPageSizeHeight()},
      layoutPageOrientation{this, other.layoutPageOrientation()},
      layoutPageMarginsLeft{this, other.layoutPageMarginsLeft()},
      layoutPageMarginsTop{this, other.layoutPageMarginsTop()},
      layoutPageMarginsRight{this, other.layoutPageMarginsRight()},
      layoutPageMarginsBottom{this, other.layoutPageMarginsBottom()},
      horizontalScaling{this, other.horizontalScaling()},
      verticalScaling{this, other.verticalScaling()},
      rasterizationQuality{this, other.rasterizationQuality()},
      useCustomViewRect{this, other.useCustomViewRect()},
      customViewRectLeft{this, other.customViewRectLeft()},
      customViewRectTop{this, other.customViewRectTop()},
      customViewRectRight{this, other.customViewRectRight()},
      customViewRectBottom{this, other.customViewRectBottom()},
      headerLeft{this, other.headerLeft()},
      headerCenter{this, other.headerCenter()},
      headerRight{this, other.headerRight()},
      footerLeft{this, other.footerLeft()},
      footerCenter{this, other.footerCenter()},
      footerRight{this, other.footerRight()},
      printLegendPage{this, other.printLegendPage()},
      magnification{this, other.magnification()}
{
}

PrintSettings::~PrintSettings() = default;

// Picks the row by type and the property by position: FOOTER with CENTER reads footerCenter. The
// text is returned by reference, not as a copy.
const std::string& PrintSettings::GetHeader(HeaderType type, HeaderPosition position) const
{
    if (type == HEADER) {
        // No default case: a position outside the enum leaves the switch and reaches the ASSERT
        // below, as an unknown type does.
        switch (position) {
        case LEFT:
            return headerLeft();
        case CENTER:
            return headerCenter();
        case RIGHT:
            return headerRight();
        }
    } else if (type == FOOTER) {
        switch (position) {
        case LEFT:
            return footerLeft();
        case CENTER:
            return footerCenter();
        case RIGHT:
            return footerRight();
        }
    }
    ASSERT(false);
    // Gives the failing path a valid reference to return.
    return headerLeft();
}

// Every matched case returns at once, so reaching the end means that the pair was unknown and no
// text has been set.
void PrintSettings::SetHeader(HeaderType type, HeaderPosition position, const std::string& text)
{
    if (type == HEADER) {
        switch (position) {
        case LEFT:
            headerLeft.Set(text);
            return;
        case CENTER:
            headerCenter.Set(text);
            return;
        case RIGHT:
            headerRight.Set(text);
            return;
        }
    } else if (type == FOOTER) {
        switch (position) {
        case LEFT:
            footerLeft.Set(text);
            return;
        case CENTER:
            footerCenter.Set(text);
            return;
        case RIGHT:
            footerRight.Set(text);
            return;
        }
    }
    ASSERT(false);
}

}  // namespace mw::presentation
