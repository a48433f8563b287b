#pragma once

#include <QDialog>
#include <QPrinter>
#include <QString>

#include "gui/services/DialogBase.h"

class QAction;
class QComboBox;
class QPrintPreviewWidget;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace mw::presentation {
class PrintSettings;
}

namespace mw::gui {

class DocumentView;
class PrintPageTab;

/// Prints the active document view on a printer or into a PDF file, with a live preview of
/// the pages and the project's page setup in its tabs (each edit one undoable step). The
/// printer and the copy count are the user's, kept under "PrintDialog/printer" ("" for PDF)
/// and "PrintDialog/copies". The settings and the view are not owned and outlive the
/// dialog, which stays open after printing until it is closed.
class PrintDialog : public DialogBase<QDialog> {
public:
    PrintDialog(presentation::PrintSettings& settings, DocumentView* view, QWidget* parent);
    ~PrintDialog() override;

    /// Refreshes the controls and regenerates the preview, which renders every page once.
    void Update() override;

private:
    /// Brings the fit actions, and with `updateText` the zoom text, in line with the preview.
    void UpdateZoom(bool updateText);
    void OnPrinterChanged(int index, QComboBox* printers);
    void OnPageRangeEdited(const QString& text);
    void OnZoomTextChanged(const QString& text);
    void OnPrint(DocumentView& view);
    /// Prints the view into the chosen file, then opens it; each failure is told.
    void PrintToFile(DocumentView& view, const QString& fileName);

    QPrinter m_printer;
    QPrintPreviewWidget* m_preview = nullptr;
    QSpinBox* m_pageSpinBox = nullptr;
    QComboBox* m_zoomComboBox = nullptr;
    QAction* m_fitInViewAction = nullptr;
    QAction* m_fitToWidthAction = nullptr;
    QRadioButton* m_allPagesButton = nullptr;
    QRadioButton* m_pageRangeButton = nullptr;
    QToolButton* m_printButton = nullptr;
    /// The page count of the last preview; 0 when the view has no page.
    int m_pageCount = 0;
    /// Why the view has no page at the last preview; empty while it has pages.
    QString m_noPagesText;
    PrintPageTab* m_pageTab = nullptr;
    presentation::PrintSettings* m_settings;
};

}  // namespace mw::gui
