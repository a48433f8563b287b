#pragma once

#include <string>

#include "domain/core/Object.h"

namespace mw::presentation {

/// The page set-up of one project: paper, margins, scaling across and down the pages, the
/// printed region and raster quality, the six header and footer texts, the legend page and
/// the magnification. A child of the project's presentation settings, which create it.
/// Data only: no value is checked or interpreted here.
class PrintSettings : public domain::Object {
public:
    enum HeaderType { HEADER = 0, FOOTER = 1 };
    enum HeaderPosition { LEFT = 0, CENTER = 1, RIGHT = 2 };

    /// Factory constructor, for loading.
    PrintSettings(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// A new object as the last child of `parent`; the caller announces it.
    explicit PrintSettings(domain::Object& parent);
    /// Every value of `other`, under `other`'s parent.
    PrintSettings(const PrintSettings& other);
    PrintSettings& operator=(const PrintSettings&) = delete;
    ~PrintSettings() override;

    MW_OBJECT_CLASS(PrintSettings, domain::Object, "mw::presentation::PrintSettings",
                    "8e101255-e247-4ecd-81df-b8ba232fa0df", 1)

    /// The addressed header or footer text; an unknown type or position fails the check
    /// "false".
    const std::string& GetHeader(HeaderType type, HeaderPosition position) const;
    /// Sets the addressed text through its property (recorded, logged and signalled).
    void SetHeader(HeaderType type, HeaderPosition position, const std::string& text);

    // Properties, in registration order. Lengths are in points (1/72 inch).
    domain::ValueProperty<int, "layoutPageSizeWidth"> layoutPageSizeWidth{this, 595};
    domain::ValueProperty<int, "layoutPageSizeHeight"> layoutPageSizeHeight{this, 842};
    /// 0 portrait, 1 landscape.
    domain::ValueProperty<int, "layoutPageOrientation"> layoutPageOrientation{this, 0};
    domain::ValueProperty<double, "layoutPageMarginsLeft"> layoutPageMarginsLeft{this, 36.0};
    domain::ValueProperty<double, "layoutPageMarginsTop"> layoutPageMarginsTop{this, 36.0};
    domain::ValueProperty<double, "layoutPageMarginsRight"> layoutPageMarginsRight{this, 36.0};
    domain::ValueProperty<double, "layoutPageMarginsBottom"> layoutPageMarginsBottom{this, 36.0};
    /// Pages side by side over which a graphical view's printout is spread.
    domain::ValueProperty<int, "horizontalScaling"> horizontalScaling{this, 1};
    /// Pages one above the other.
    domain::ValueProperty<int, "verticalScaling"> verticalScaling{this, 1};
    /// Factor on the device resolution for images and maps while printing.
    domain::ValueProperty<double, "rasterizationQuality"> rasterizationQuality{this, 1.0};
    domain::ValueProperty<bool, "useCustomViewRect"> useCustomViewRect{this, false};
    /// The custom region in scene coordinates.
    domain::ValueProperty<double, "customViewRectLeft"> customViewRectLeft{this, 0.0};
    domain::ValueProperty<double, "customViewRectTop"> customViewRectTop{this, 0.0};
    domain::ValueProperty<double, "customViewRectRight"> customViewRectRight{this, 1.0};
    domain::ValueProperty<double, "customViewRectBottom"> customViewRectBottom{this, 1.0};
    domain::ValueProperty<std::string, "headerLeft"> headerLeft{this};
    domain::ValueProperty<std::string, "headerCenter"> headerCenter{this};
    domain::ValueProperty<std::string, "headerRight"> headerRight{this};
    domain::ValueProperty<std::string, "footerLeft"> footerLeft{this};
    domain::ValueProperty<std::string, "footerCenter"> footerCenter{this};
    domain::ValueProperty<std::string, "footerRight"> footerRight{this};
    domain::ValueProperty<bool, "printLegendPage"> printLegendPage{this, false};
    /// Scale of the content on the page (1.0 = 100 %).
    domain::ValueProperty<double, "magnification"> magnification{this, 1.0};
};

}  // namespace mw::presentation
