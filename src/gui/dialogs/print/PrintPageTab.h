#pragma once

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QWidget>

#include "presentation/reports/PrintSettings.h"

class QComboBox;
class QPrinterInfo;

namespace mw::gui {

class DocumentView;

/// The short name of a length unit in the margins' group title: "mm", "pt", "in", "pc",
/// "didot", "cicero"; any other value fails the internal check "false".
QString UnitToText(QPageLayout::Unit unit);

/// The print dialog's "Page" tab: paper size and orientation, the four margins, the scaling
/// across and down the pages and the magnification of the project's page setup. Every
/// change is one undoable step, announced by Changed. Neither the settings nor the view
/// are owned; both outlive the tab.
class PrintPageTab : public QWidget {
    Q_OBJECT

public:
    PrintPageTab(presentation::PrintSettings& settings, const QPrinterInfo& printerInfo, DocumentView* view,
                 QWidget* parent);

    /// Refills the paper sizes with those the printer reports, or with the standard sizes
    /// when it reports none (as for PDF output); the settings' size becomes current.
    void Update(const presentation::PrintSettings& settings, const QPrinterInfo& printerInfo);

Q_SIGNALS:
    /// After each committed edit.
    void Changed();

private:
    QComboBox* m_sizeComboBox = nullptr;
    /// The sizes behind the entries of m_sizeComboBox, at the same indices.
    QList<QPageSize> m_pageSizes;
};

/// The "Header" or "Footer" tab: the left, centre and right texts of the band as rich text
/// with fields. Each change of a text is one undoable step, announced by Changed.
class PrintHeaderTab : public QWidget {
    Q_OBJECT

public:
    PrintHeaderTab(presentation::PrintSettings& settings, presentation::PrintSettings::HeaderType type,
                   QWidget* parent);

Q_SIGNALS:
    void Changed();
};

/// The "View" tab: the custom print region in the view's own axis terms, the image quality
/// and the legend page. Each change is one undoable step, announced by Changed.
class PrintViewTab : public QWidget {
    Q_OBJECT

public:
    PrintViewTab(presentation::PrintSettings& settings, DocumentView* view, QWidget* parent);

Q_SIGNALS:
    void Changed();
};

}  // namespace mw::gui
