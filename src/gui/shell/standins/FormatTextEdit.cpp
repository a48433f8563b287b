#include "gui/shell/standins/FormatTextEdit.h"

#include "gui/views/DocumentView.h"

namespace mw::gui {

QString FormatTextEdit(const QString& text, const DocumentView* view, int page, int pages, const domain::Object*)
{
    QString result = text;
    result.replace(QLatin1String("[pages]"), QString::number(pages));
    result.replace(QLatin1String("[page]"), QString::number(page));
    if (view != nullptr) {
        result.replace(QLatin1String("[view]"), view->windowTitle().toHtmlEscaped());
    }
    return result;
}

}  // namespace mw::gui
