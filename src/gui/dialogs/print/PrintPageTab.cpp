/*
 * Builds the tabs that edit a project's page setup and writes each edit back at once, with no
 * separate apply step. The constructors fill the controls from the settings before connecting
 * them, or with signals blocked, so showing stored values adds nothing to the history. After that,
 * a user's edit reaches a slot, which sets the value through CommitEdit and then emits Changed.
 * The settings are the only state the tabs share, and the slots reach them through a pointer taken
 * in the constructor.
 */
#include "gui/dialogs/print/PrintPageTab.h"

#include <cmath>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/CoordinateEdit.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/views/DocumentView.h"
#include "gui/widgets/TextEdit.h"
#include "utils/Exception.h"

namespace mw::gui {
namespace {

using presentation::PrintSettings;

/// The identifiers of QPageSize's enumeration offered when a printer reports no sizes.
constexpr int kStandardPageSizeCount = 118;

/// Runs `set` in one step of the project's history named `text`; a throw rolls it back.
template <class F>
void CommitEdit(const QString& text, F&& set)
{
    // The slots emit Changed only after this function returns, so an exception from here also
    // keeps them from announcing an edit that was not made.
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    std::forward<F>(set)();
    transaction.Commit(text);
}

/// One side of the page margins: its row, its undo text and how it is set and stored.
struct MarginSide {
    // Both texts stay in the source language, since QT_TRANSLATE_NOOP only marks them; tr()
    // translates them when the row is built and when an edit is committed.
    const char* label;
    const char* undoText;
    bool (QPageLayout::*setMargin)(qreal);
    qreal (QMarginsF::*get)() const;
    // Receives the margin in points, whereas setMargin takes it in the layout's own units.
    void (*store)(PrintSettings&, double);
};

// The slots keep pointers to these rows after the constructor has returned, so the table needs
// static storage. Its order is the order of the rows in the form.
const MarginSide kMarginSides[] = {
    {QT_TRANSLATE_NOOP("mw::gui::PrintPageTab", "Left:"),
     QT_TRANSLATE_NOOP("mw::gui::PrintPageTab", "Change page left margin"), &QPageLayout::setLeftMargin,
     &QMarginsF::left, [](PrintSettings& settings, double value) { settings.layoutPageMarginsLeft.Set(value); }},
    {QT_TRANSLATE_NOOP("mw::gui::PrintPageTab", "Top:"),
     QT_TRANSLATE_NOOP("mw::gui::PrintPageTab", "Change page top margin"), &QPageLayout::setTopMargin,
     &QMarginsF::top, [](PrintSettings& settings, double value) { settings.layoutPageMarginsTop.Set(value); }},
    {QT_TRANSLATE_NOOP("mw::gui::PrintPageTab", "Right:"),
     QT_TRANSLATE_NOOP("mw::gui::PrintPageTab", "Change page right margin"), &QPageLayout::setRightMargin,
     &QMarginsF::right, [](PrintSettings& settings, double value) { settings.layoutPageMarginsRight.Set(value); }},
    {QT_TRANSLATE_NOOP("mw::gui::PrintPageTab", "Bottom:"),
     QT_TRANSLATE_NOOP("mw::gui::PrintPageTab", "Change page bottom margin"), &QPageLayout::setBottomMargin,
     &QMarginsF::bottom, [](PrintSettings& settings, double value) { settings.layoutPageMarginsBottom.Set(value); }},
};

/// A combo box of the ten scalings 100 % to 1000 %, showing `scaling` (1 to 10).
QComboBox* MakeScalingComboBox(int scaling, bool enabled, QWidget* parent)
{
    auto* comboBox = new QComboBox(parent);
    for (int i = 1; i <= 10; ++i) {
        comboBox->addItem(ToPercentage(i));
    }
    // Index i stands for scaling i + 1: a scaling of 3 selects index 2, the 300 % entry, and the
    // slots add the 1 back. A scaling of 0 would give -1, which leaves no entry selected.
    comboBox->setCurrentIndex(scaling - 1);
    comboBox->setEnabled(enabled);
    return comboBox;
}

}  // namespace

// A free function has no tr(), so the context is passed by hand. It must stay equal to the tab's
// class name, or translations stored under that name are no longer found.
QString UnitToText(QPageLayout::Unit unit)
{
    const char* const context = "mw::gui::PrintPageTab";
    switch (unit) {
    case QPageLayout::Millimeter:
        return QCoreApplication::translate(context, "mm");
    case QPageLayout::Point:
        return QCoreApplication::translate(context, "pt");
    case QPageLayout::Inch:
        return QCoreApplication::translate(context, "in");
    case QPageLayout::Pica:
        return QCoreApplication::translate(context, "pc");
    case QPageLayout::Didot:
        return QCoreApplication::translate(context, "didot");
    case QPageLayout::Cicero:
        return QCoreApplication::translate(context, "cicero");
    }
    ASSERT(false);
    return QString();
}

// A null view is accepted and merely disables both scaling boxes. The printer info serves the
// first fill of the paper sizes and is not kept.
PrintPageTab::PrintPageTab(PrintSettings& settings, const QPrinterInfo& printerInfo, DocumentView* view,
                           QWidget* parent)
    : QWidget(parent)
{
    PrintSettings* edited = &settings;
    // A snapshot for filling the controls. The margin and size slots build a fresh layout from the
    // settings instead, so they see edits made since the tab was opened.
    const QPageLayout layout = ToQPageLayout(settings);
    auto* column = new QVBoxLayout(this);

    auto* paper = new QGroupBox(tr("Paper"), this);
    auto* paperForm = new QFormLayout(paper);
    m_sizeComboBox = new QComboBox(paper);
    paperForm->addRow(tr("Size:"), m_sizeComboBox);
    auto* orientation = new QComboBox(paper);
    orientation->addItems({tr("Portrait"), tr("Landscape")});
    // The order of the entries matches QPageLayout's enumeration, Portrait 0 and Landscape 1,
    // because the slot stores the index itself as the orientation.
    orientation->setCurrentIndex(layout.orientation() == QPageLayout::Landscape ? 1 : 0);
    paperForm->addRow(tr("Orientation:"), orientation);
    column->addWidget(paper);

    auto* margins = new QGroupBox(tr("Margins (%1)").arg(UnitToText(layout.units())), this);
    auto* marginForm = new QFormLayout(margins);
    const QMarginsF shown = layout.margins();
    for (const MarginSide& side : kMarginSides) {
        // The toolkit's defaults: 0 to 99.99, two decimals, step 1.
        auto* spinBox = new QDoubleSpinBox(margins);
        spinBox->setValue((shown.*side.get)());
        marginForm->addRow(tr(side.label), spinBox);
        connect(spinBox, &QDoubleSpinBox::valueChanged, this, [this, edited, row = &side](double value) {
            CommitEdit(tr(row->undoText), [&] {
                // A margin beyond the page's limits is refused by the layout: the old one stays.
                QPageLayout changed = ToQPageLayout(*edited);
                (changed.*row->setMargin)(value);
                // The margin is read back from the layout, which converts it to points, and is
                // rounded to a whole number. With a layout in millimetres, 10 becomes about 28.35
                // points and 28 is stored.
                row->store(*edited, std::round((changed.margins(QPageLayout::Point).*row->get)()));
            });
            Q_EMIT Changed();
        });
    }
    column->addWidget(margins);

    auto* scaling = new QGroupBox(tr("Scaling"), this);
    auto* scalingForm = new QFormLayout(scaling);
    const bool across = view != nullptr && view->IsHorizontallyZoomable();
    const bool down = view != nullptr && view->IsVerticallyZoomable();
    QComboBox* horizontal = MakeScalingComboBox(settings.horizontalScaling(), across, scaling);
    scalingForm->addRow(tr("Horizontal:"), horizontal);
    QComboBox* vertical = MakeScalingComboBox(settings.verticalScaling(), down, scaling);
    scalingForm->addRow(tr("Vertical:"), vertical);
    auto* magnification = new QSpinBox(scaling);
    magnification->setSuffix(QStringLiteral("%"));
    // The range has to come before the value: a spin box starts with 0 to 99 and would cut 150
    // down to 99.
    magnification->setRange(10, 1000);
    magnification->setSingleStep(10);
    // Rounding matters because the product can fall just short: 0.29 * 100.0 is
    // 28.999999999999996, which a bare cast would turn into 28.
    magnification->setValue(static_cast<int>(std::lround(settings.magnification() * 100.0)));
    scalingForm->addRow(tr("Magnification:"), magnification);
    column->addWidget(scaling);
    column->addStretch();

    connect(m_sizeComboBox, &QComboBox::currentIndexChanged, this, [this, edited](int index) {
        // The index is -1 when the box has no selection, as with an empty list of sizes.
        if (index < 0 || index >= m_pageSizes.size()) {
            return;
        }
        const QPageSize& size = m_pageSizes[index];
        // Choosing the size the settings already have adds no step to the history.
        if (size == ToQPageLayout(*edited).pageSize()) {
            return;
        }
        // Sizes are stored in whole points, 595 by 842 for A4. Width and height go into one
        // transaction, so a single undo restores both.
        const QSize points = size.sizePoints();
        CommitEdit(tr("Change page size"), [&] {
            edited->layoutPageSizeWidth.Set(points.width());
            edited->layoutPageSizeHeight.Set(points.height());
        });
        Q_EMIT Changed();
    });
    connect(orientation, &QComboBox::currentIndexChanged, this, [this, edited](int index) {
        CommitEdit(tr("Change page orientation"), [&] { edited->layoutPageOrientation.Set(index); });
        Q_EMIT Changed();
    });
    connect(horizontal, &QComboBox::currentIndexChanged, this, [this, edited](int index) {
        CommitEdit(tr("Change page horizontal scaling"), [&] { edited->horizontalScaling.Set(index + 1); });
        Q_EMIT Changed();
    });
    connect(vertical, &QComboBox::currentIndexChanged, this, [this, edited](int index) {
        CommitEdit(tr("Change page vertical scaling"), [&] { edited->verticalScaling.Set(index + 1); });
        Q_EMIT Changed();
    });
    connect(magnification, &QSpinBox::valueChanged, this, [this, edited](int value) {
        CommitEdit(tr("Change magnification"), [&] { edited->magnification.Set(value / 100.0); });
        Q_EMIT Changed();
    });

    // The size box is already connected here; Update blocks its signals, so this first fill
    // commits nothing.
    Update(settings, printerInfo);
}

void PrintPageTab::Update(const PrintSettings& settings, const QPrinterInfo& printerInfo)
{
    m_pageSizes = printerInfo.supportedPageSizes();
    if (m_pageSizes.isEmpty()) {
        m_pageSizes.reserve(kStandardPageSizeCount);
        // The identifiers are taken as consecutive numbers from 0. Custom is among them and gives
        // an invalid size, which the filter below drops.
        for (int id = 0; id < kStandardPageSizeCount; ++id) {
            m_pageSizes.append(QPageSize(static_cast<QPageSize::PageSizeId>(id)));
        }
    }
    // Must run before the box is filled, since the size slot uses the box's index to look up this
    // list.
    m_pageSizes.removeIf([](const QPageSize& size) { return !size.isValid(); });

    const QPageSize current = ToQPageLayout(settings).pageSize();
    // Clearing and refilling change the current index. Unblocked, the first added entry would
    // reach the slot and could be committed as a page size the user never chose.
    const QSignalBlocker blocker(m_sizeComboBox);
    m_sizeComboBox->clear();
    // When no entry equals the settings' size, the first one is shown and the settings stay as
    // they are. Among equal entries the last one wins.
    int currentIndex = 0;
    for (int i = 0; i < m_pageSizes.size(); ++i) {
        const QPageSize& size = m_pageSizes[i];
        ASSERT(size.isValid());
        m_sizeComboBox->addItem(size.name());
        if (size == current) {
            currentIndex = i;
        }
    }
    m_sizeComboBox->setCurrentIndex(m_pageSizes.isEmpty() ? -1 : currentIndex);
}

// One class serves both bands: `type` selects the band whose three texts are read and written.
PrintHeaderTab::PrintHeaderTab(PrintSettings& settings, PrintSettings::HeaderType type, QWidget* parent)
    : QWidget(parent)
{
    PrintSettings* edited = &settings;
    auto* layout = new QHBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    layout->addWidget(tabs);
    const std::pair<PrintSettings::HeaderPosition, QString> positions[] = {
        {PrintSettings::LEFT, tr("Left")}, {PrintSettings::CENTER, tr("Center")}, {PrintSettings::RIGHT, tr("Right")}};
    for (const auto& [position, title] : positions) {
        auto* editor = new TextEdit(QString::fromStdString(settings.GetHeader(type, position)), TextEdit::RichText,
                                    serialization::ClassIdType(), tabs);
        tabs->addTab(editor, title);
        // The slot outlives the loop, so it copies the position and the editor pointer. The editor
        // is a child of the tab widget and lives as long as it does.
        connect(editor, &TextEdit::TextChanged, this, [this, edited, type, position = position, editor] {
            // The footer's edits carry the header's text as well.
            CommitEdit(tr("Change page header"),
                       [&] { edited->SetHeader(type, position, editor->GetText().toStdString()); });
            Q_EMIT Changed();
        });
    }
}

PrintViewTab::PrintViewTab(PrintSettings& settings, DocumentView* view, QWidget* parent) : QWidget(parent)
{
    PrintSettings* edited = &settings;
    auto* column = new QVBoxLayout(this);

    auto* region = new QGroupBox(tr("Use custom region"), this);
    region->setCheckable(true);
    // Unchecking a checkable group disables the fields inside it but leaves their values, so the
    // stored region survives being switched off and on.
    region->setChecked(settings.useCustomViewRect());
    auto* regionForm = new QFormLayout(region);
    // This table ends with the constructor, unlike kMarginSides, so the slots copy the `store`
    // pointer and keep no reference to a row.
    struct RegionSide {
        QString label;
        Qt::Orientation orientation;
        double value;
        void (*store)(PrintSettings&, double);
    };
    const RegionSide sides[] = {
        {tr("Left:"), Qt::Horizontal, settings.customViewRectLeft(),
         [](PrintSettings& s, double value) { s.customViewRectLeft.Set(value); }},
        {tr("Top:"), Qt::Vertical, settings.customViewRectTop(),
         [](PrintSettings& s, double value) { s.customViewRectTop.Set(value); }},
        {tr("Right:"), Qt::Horizontal, settings.customViewRectRight(),
         [](PrintSettings& s, double value) { s.customViewRectRight.Set(value); }},
        {tr("Bottom:"), Qt::Vertical, settings.customViewRectBottom(),
         [](PrintSettings& s, double value) { s.customViewRectBottom.Set(value); }},
    };
    for (const RegionSide& side : sides) {
        auto* field = new CoordinateEdit(view, side.orientation, region);
        field->SetValue(side.value);
        regionForm->addRow(side.label, field);
        connect(field, &CoordinateEdit::ValueChanged, this, [this, edited, field, store = side.store] {
            // A field that yields no value stores 0.
            CommitEdit(tr("Change page custom region"), [&] { store(*edited, field->GetValue().value_or(0.0)); });
            Q_EMIT Changed();
        });
    }
    column->addWidget(region);

    auto* advanced = new QGroupBox(tr("Advanced"), this);
    auto* advancedForm = new QFormLayout(advanced);
    auto* quality = new QSpinBox(advanced);
    quality->setSuffix(QStringLiteral("%"));
    quality->setRange(0, 1000);
    quality->setValue(static_cast<int>(std::lround(settings.rasterizationQuality() * 100.0)));
    advancedForm->addRow(tr("Image quality:"), quality);
    column->addWidget(advanced);
    column->addStretch();

    auto* legend = new QCheckBox(tr("Print legend page"), this);
    // The cast gives null both for a null view and for one that is not graphical, so either simply
    // has no legend.
    const auto* graphical = dynamic_cast<const GraphicalView*>(view);
    const bool hasLegend = graphical != nullptr && graphical->GetLegend() != nullptr;
    legend->setEnabled(hasLegend);
    // Without a legend the box shows unchecked even if the setting is on. The slot is connected
    // further down, so the stored choice is not overwritten.
    legend->setChecked(hasLegend && settings.printLegendPage());
    column->addWidget(legend);

    connect(region, &QGroupBox::toggled, this, [this, edited](bool checked) {
        CommitEdit(tr("Change page custom region"), [&] { edited->useCustomViewRect.Set(checked); });
        Q_EMIT Changed();
    });
    connect(quality, &QSpinBox::valueChanged, this, [this, edited](int value) {
        // The inverse of the fill above: 85 in the box is stored as 0.85.
        CommitEdit(tr("Change page rasterization quality"), [&] { edited->rasterizationQuality.Set(value / 100.0); });
        Q_EMIT Changed();
    });
    connect(legend, &QCheckBox::toggled, this, [this, edited](bool checked) {
        CommitEdit(tr("Change page legend"), [&] { edited->printLegendPage.Set(checked); });
        Q_EMIT Changed();
    });
}

}  // namespace mw::gui
