#include "gui/foundation/ExcelFileDialog.h"

#include "gui/foundation/FileDialog.h"
#include "gui/foundation/FormatManager.h"

namespace mw::gui {

QString AskExcelFileName(QWidget* parent, const QString& title, const QString& proposed)
{
    return FileDialog::GetSaveFileName(parent, title, proposed, FormatManager::GetFilter(FormatManager::Excel));
}

}  // namespace mw::gui
