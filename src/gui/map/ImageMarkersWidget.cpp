/*
 * Asks the user for a PDF or image file, starting in the working directory, and hands the caller
 * ownership of the resulting file object.
 */
#include "gui/map/ImageMarkersWidget.h"

#include <QFileDialog>

#include "gui/foundation/FormatManager.h"
#include "gui/foundation/Global.h"
#include "utils/Exception.h"

namespace mw::gui {

std::unique_ptr<QFile> ImageMarkersWidget::OpenImage(QWidget* parent)
{
    const QString filters =
        FormatManager::GetFilters({FormatManager::Pdf, FormatManager::Image}, tr("All images"));
    const QString fileName =
        QFileDialog::getOpenFileName(parent, tr("Open Image"), GetWorkingDirectory(), filters);
    // Cancelling yields an empty name; the caller then gets a QFile without a name, not a null
    // pointer.
    if (fileName.isEmpty()) {
        return std::make_unique<QFile>();
    }
    auto file = std::make_unique<QFile>(fileName);
    ASSERT_MSG(file->open(QIODevice::ReadOnly), "false");
    return file;
}

}  // namespace mw::gui
