#pragma once

#include <memory>

#include <QFile>
#include <QWidget>

namespace mw::gui {

/// Stand-in: the page of an image's reference markers. So far only its file dialog, which
/// the graphical views use to insert an image.
class ImageMarkersWidget : public QWidget {
    Q_OBJECT

public:
    ImageMarkersWidget() = delete;

    /// Asks for a PDF or raster picture and returns it opened for reading; a file without a
    /// name, not open, when the user cancels. A chosen file that cannot be opened fails the
    /// internal check "false".
    static std::unique_ptr<QFile> OpenImage(QWidget* parent);
};

}  // namespace mw::gui
