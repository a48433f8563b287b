#include "gui/foundation/ExcelFileDialog.h"

#include <memory>

#include <QFileDialog>

#include "gui/foundation/FormatManager.h"

namespace mw::gui {

QString AskExcelFileName(QWidget* parent, const QString& title, const QString& proposed)
{
    auto dialog = std::make_unique<QFileDialog>(parent, title, proposed,
                                                FormatManager::GetFilter(FormatManager::Excel));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("xlsx"));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return QString();
    }
    QString fileName = dialog->selectedFiles().first();
    if (!fileName.isEmpty() && !fileName.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        fileName += QStringLiteral(".xlsx");
    }
    return fileName;
}

}  // namespace mw::gui
