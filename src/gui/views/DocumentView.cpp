/*
 * Provides the common ground of document views: registration with the manager, the active filter,
 * highlight and location, printing, export names and the window title. The view is added to the
 * manager on construction and has to be taken out by Close() before it is destroyed. The setters
 * change the view settings inside a transaction and then refresh the title, which is built from
 * those same settings. Print() drives a whole printout: it measures the header and footer, has the
 * pages counted, then draws contents, frame and bands page by page. Much of the rest is neutral
 * default behaviour, such as commands that do nothing and capabilities that are reported as
 * absent.
 */
#include "gui/views/DocumentView.h"

#include <algorithm>
#include <stdexcept>

#include <QCloseEvent>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextOption>
#include <QVariant>

#include "domain/core/Object.h"
#include "domain/project/Project.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/ValueText.h"
#include "gui/foundation/WaitCursor.h"
#include "gui/services/ContextManager.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/views/TextEdit.h"
#include "gui/widgets/TextEdit.h"
#include "presentation/filters/Filter.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"
#include "utils/ScopedValueRollback.h"

namespace mw::gui {

namespace {

// OnActivated() adds this context and OnDeactivated() removes it, so both must use the same
// string.
const QString kDocumentViewContext = QStringLiteral("DocumentView");
/// Keeps export names well below the file-name limits of every file system.
constexpr int kMaximumExportNameLength = 180;

}  // namespace

// Replaces each unsuitable character by one underscore, so "Plan: A/B" becomes "Plan_ A_B". The
// length counts UTF-16 units. The result is empty if the name is empty or has only dots and
// spaces.
QString MakeSafeFileName(const QString& name, int maximumLength)
{
    QString result;
    result.reserve(name.size());
    for (const QChar c : name) {
        const bool safe = c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') ||
                          c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('(') ||
                          c == QLatin1Char(')');
        result.append(safe ? c : QLatin1Char('_'));
    }
    // Leading dots and spaces go before the cut, so that they do not use up the permitted length.
    // This also keeps the result from being a hidden file on Unix or a relative step such as "..".
    qsizetype start = 0;
    while (start < result.size() && (result[start] == QLatin1Char('.') || result[start] == QLatin1Char(' '))) {
        ++start;
    }
    result.remove(0, start);
    if (result.size() > maximumLength) {
        result.truncate(maximumLength);
    }
    return result;
}

DocumentView::DocumentView(DocumentViewManager& manager, const ViewIdType& id)
    : View(id, nullptr), m_documentViewManager(manager)
{
    // The subclass part does not exist yet at this point, so virtual calls made on the view during
    // AddView() do not reach its overrides.
    manager.AddView(*this);
}

DocumentView::~DocumentView()
{
    // A subclass that forgot Close() would leave a dangling entry behind. A destructor must
    // not throw, so the fault is logged and the entry removed.
    if (m_documentViewManager.HasView(*this)) {
        MW_LOG(utils::Severity::Error) << "!m_documentViewManager.HasView(*this)";
        m_documentViewManager.RemoveView(*this);
    }
}

// Null means either that the view has no settings or that no filter is active; callers cannot tell
// the two apart.
presentation::Filter* DocumentView::GetFilter()
{
    presentation::ViewSettings* settings = GetViewSettings();
    return settings != nullptr ? settings->activeFilter() : nullptr;
}

const presentation::Filter* DocumentView::GetFilter() const
{
    const presentation::ViewSettings* settings = GetViewSettings();
    return settings != nullptr ? settings->activeFilter() : nullptr;
}

const presentation::Filter* DocumentView::GetHighlight() const
{
    const presentation::ViewSettings* settings = GetViewSettings();
    return settings != nullptr ? settings->activeHighlight() : nullptr;
}

domain::Object* DocumentView::GetActiveLocation()
{
    presentation::ViewSettings* settings = GetViewSettings();
    return settings != nullptr ? settings->GetActiveLocation() : nullptr;
}

const domain::Object* DocumentView::GetActiveLocation() const
{
    const presentation::ViewSettings* settings = GetViewSettings();
    return settings != nullptr ? settings->GetActiveLocation() : nullptr;
}

// Does nothing unless CanSetActiveFilter() allows it. A view that returns true there must also
// have view settings, because they are used below without a null check.
void DocumentView::SetActiveFilter(presentation::Filter* filter)
{
    if (!CanSetActiveFilter()) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    GetViewSettings()->activeFilter.Set(filter);
    transaction.Commit(tr("Set active filter"));
    // Comes after the commit because MakeTitle() shows the name of the active filter.
    UpdateWindowTitle();
}

// Follows the same pattern as SetActiveFilter(), but with its own permission,
// CanSetActiveLocation(), which likewise implies that view settings exist.
void DocumentView::SetActiveLocation(domain::Object* location)
{
    if (!CanSetActiveLocation()) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    GetViewSettings()->activeLocation.Set(location);
    transaction.Commit(tr("Set active location"));
    UpdateWindowTitle();
}

void DocumentView::SetActiveHighlight(presentation::Filter* filter)
{
    // Highlights have no permission of their own: a view that accepts a filter accepts a highlight
    // too.
    if (!CanSetActiveFilter()) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    GetViewSettings()->activeHighlight.Set(filter);
    transaction.Commit(tr("Set active highlight"));
    UpdateWindowTitle();
}

// Has to run before the destructor, which treats a view that is still registered as an error.
void DocumentView::Close()
{
    m_documentViewManager.RemoveView(*this);
}

presentation::PrintSettings* DocumentView::GetPrintSettings()
{
    presentation::Settings* settings = GetSettings();
    return settings != nullptr ? settings->printSettings() : nullptr;
}

// Gives the height of the tallest of the three texts, in the text document's own units: 20, 35 and
// 15 give 35. Print() multiplies it by the vertical scale to get device pixels, so a scale of 4
// makes it 140.
double DocumentView::GetHeaderHeight(const presentation::PrintSettings& settings,
                                     presentation::PrintSettings::HeaderType type)
{
    double height = 0.0;
    for (const auto position :
         {presentation::PrintSettings::LEFT, presentation::PrintSettings::CENTER, presentation::PrintSettings::RIGHT}) {
        // Header texts come from the project file: they may load no local file.
        SafeTextDocument document(nullptr);
        document.setHtml(QString::fromStdString(settings.GetHeader(type, position)));
        height = std::max(height, document.size().height());
    }
    return height;
}

// Returns 0 if the printer could not start, 1 if only a page with a message was printed, and
// otherwise the page count of the whole document, even when a smaller range was printed.
// noPagesText is written only in the message case.
int DocumentView::Print(QPrinter& printer, QString* noPagesText) const
{
    // Marks the view as printing for the length of this call; the rollback also restores the flag
    // when a page throws.
    utils::ScopedValueRollback printingRollback(m_printing, true);
    WaitCursor waitCursor;
    QPainter painter(&printer);
    // A printer that could not start, such as a file that cannot be written, gets nothing.
    if (!painter.isActive()) {
        return 0;
    }
    const QPointF scale = GetDevicePixelScale(*this, painter);
    const presentation::PrintSettings* settings = GetPrintSettings();
    double magnification = settings != nullptr ? settings->magnification() : 1.0;
    // The magnification is a divisor below, so zero or a negative value falls back to 1.
    if (utils::IsLessOrEqual(magnification, 0.0)) {
        magnification = 1.0;
    }
    const double headerHeight =
        settings != nullptr ? GetHeaderHeight(*settings, presentation::PrintSettings::HEADER) * scale.y() : 0.0;
    const double footerHeight =
        settings != nullptr ? GetHeaderHeight(*settings, presentation::PrintSettings::FOOTER) * scale.y() : 0.0;

    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double width = page.width();
    const double height = page.height();
    const QRectF frame(0.0, 0.0, width, height);
    const QRectF header(0.0, 0.0, width, headerHeight);
    const QRectF footer(0.0, height - footerHeight, width, footerHeight);
    // Spans from the bottom of the header to the top of the footer. If both are too tall for the
    // page, the height turns negative: on a page of 1000 with a header of 600 and a footer of 500
    // it is -100. The rectangle is then invalid and the page loop skips the contents.
    const QRectF content(header.bottomLeft(), footer.topRight());
    // The same area in the view's units. At magnification 2, an area of 1000 by 800 pixels becomes
    // 500 by 400, and painter.scale() brings it back to full size when the page is drawn.
    const QRectF viewContent(content.topLeft() / magnification, content.size() / magnification);

    const int contentPages = CountPages(painter, viewContent);
    // Additional pages follow the contents: with 3 content pages and 2 additional ones, numbers 4
    // and 5 go to PrintAdditionalPage(). It receives the number within the whole printout, not one
    // starting at 1.
    const int total = contentPages + CountAdditionalPages();
    // Without pages the printout is a single page that explains why. This path returns before
    // BeginPrinting(), so the view prepares no layout for it.
    if (total <= 0) {
        painter.save();
        painter.scale(magnification, magnification);
        painter.setClipRect(viewContent, Qt::ReplaceClip);
        const QString text = HasPrintableContents() ? tr("No printable pages. Check magnification setting.")
                                                     : tr("Nothing to print: the view is empty.");
        DrawTextImage(painter, viewContent, text);
        painter.restore();
        if (noPagesText != nullptr) {
            *noPagesText = text;
        }
        return 1;
    }

    int first = 1;
    int last = total;
    switch (printer.printRange()) {
    case QPrinter::AllPages:
        break;
    case QPrinter::PageRange:
        // Both ends are forced into 1 to total, with last never before first. With 5 pages, 4 to 9
        // prints 4 to 5, 8 to 9 prints only 5, and 3 to 2 prints only 3. An unset range of 0 to 0
        // prints page 1.
        first = std::min(printer.fromPage() > 1 ? printer.fromPage() : 1, total);
        last = std::min(printer.toPage() > first ? printer.toPage() : first, total);
        break;
    default:
        // Other ranges, such as a selection, are not supported. The throw comes before
        // BeginPrinting(), so there is no layout to end.
        MW_THROW(std::runtime_error("false"));
    }

    const domain::Project* project = GetProject();
    // Ends the printout's shared layout also when a page throws.
    struct Printout {
        const DocumentView& view;
        explicit Printout(const DocumentView& v) : view(v) { view.BeginPrinting(); }
        // On the normal path this runs after painter.end(), when the function returns, so
        // EndPrinting() must not expect an active painter.
        ~Printout() { view.EndPrinting(); }
        Printout(const Printout&) = delete;
        Printout& operator=(const Printout&) = delete;
    } printout(*this);
    for (int pageNumber = first; pageNumber <= last; ++pageNumber) {
        if (viewContent.isValid()) {
            painter.save();
            painter.scale(magnification, magnification);
            painter.setClipRect(viewContent, Qt::ReplaceClip);
            if (pageNumber <= contentPages) {
                PrintContents(painter, viewContent, pageNumber);
            } else {
                PrintAdditionalPage(painter, viewContent, pageNumber);
            }
            // Drops the magnification and the clip, because the frame, lines and bands below are
            // given in device pixels.
            painter.restore();
        }
        painter.save();
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame);
        painter.drawLine(header.bottomLeft(), header.bottomRight());
        painter.drawLine(footer.topLeft(), footer.topRight());
        const std::pair<const QRectF*, presentation::PrintSettings::HeaderType> bands[] = {
            {&header, presentation::PrintSettings::HEADER}, {&footer, presentation::PrintSettings::FOOTER}};
        for (const auto& [band, type] : bands) {
            // Without settings both heights are 0, which also makes the bands invalid. The outer
            // frame is drawn in any case.
            if (settings == nullptr || !band->isValid()) {
                continue;
            }
            painter.save();
            // The order matters: the clip and the offset are in device pixels and must be set
            // before the scale. With a footer at 2900 and a scale of 4, scaling first would move
            // its origin to 11600.
            painter.setClipRect(*band, Qt::IntersectClip);
            painter.translate(band->topLeft());
            painter.scale(scale.x(), scale.y());
            const std::pair<presentation::PrintSettings::HeaderPosition, Qt::Alignment> positions[] = {
                {presentation::PrintSettings::LEFT, Qt::AlignLeft},
                {presentation::PrintSettings::CENTER, Qt::AlignCenter},
                {presentation::PrintSettings::RIGHT, Qt::AlignRight}};
            for (const auto& [position, alignment] : positions) {
                SafeTextDocument text(nullptr);
                // Formatted anew for each page, since the fields can depend on the page number.
                text.setHtml(FormatTextEdit(QString::fromStdString(settings->GetHeader(type, position)), this,
                                            pageNumber, total, project, FieldValues::Html));
                text.setDefaultTextOption(QTextOption(alignment));
                // Converts the width back to document units: 2400 pixels at a scale of 4 are 600.
                // The three texts each take the full width of the band and are kept apart only by
                // their alignment, which needs a width to align within.
                text.setTextWidth(band->width() / scale.x());
                text.drawContents(&painter);
            }
            painter.restore();
        }
        painter.restore();
        // Pages are separated, not terminated, so no blank sheet follows the last one.
        if (pageNumber != last) {
            printer.newPage();
        }
    }
    painter.end();
    return total;
}

bool DocumentView::CanSetActiveLocation() const
{
    return false;
}

bool DocumentView::CanSetActiveFilter() const
{
    return false;
}

// The base view has nothing to select, edit, sort or search, so these commands have no effect
// here.
void DocumentView::SelectAll() {}
void DocumentView::ClearSelection() {}
void DocumentView::InsertRows() {}
void DocumentView::DeleteRows() {}
void DocumentView::InsertColumn() {}
void DocumentView::DeleteColumn() {}
void DocumentView::SortAscending() {}
void DocumentView::SortDescending() {}
void DocumentView::ClearSort() {}
void DocumentView::IndentObjects() {}
void DocumentView::OutdentObjects() {}
void DocumentView::FindNext(const QString&, Qt::MatchFlags) {}
void DocumentView::FindPrevious(const QString&, Qt::MatchFlags) {}
void DocumentView::Replace(const QString&, const QString&, Qt::MatchFlags) {}
void DocumentView::ReplaceAll(const QString&, const QString&, Qt::MatchFlags) {}

QString DocumentView::MakeExportFileName(const QString& extension) const
{
    // An unsaved document is named by its project; a view without one by its own name alone.
    QString fileBase = QFileInfo(GetDocumentFileName()).baseName();
    if (const domain::Project* project = GetProject(); fileBase.isEmpty() && project != nullptr) {
        fileBase = QString::fromStdString(project->GetName());
    }
    // The arg() overload with several arguments fills all places in one pass, so a "%2" within a
    // project name or title is not taken for a place to fill.
    const QString name = fileBase.isEmpty() ? QStringLiteral("%1 - %2").arg(windowTitle(), MakeTimestamp())
                                            : QStringLiteral("%1 - %2 - %3").arg(fileBase, windowTitle(), MakeTimestamp());
    // Cleaning removes a leading dot, so "pdf" and ".pdf" give the same ending. The extension is
    // added after the name was cut, so a long name cannot push it out; the whole is at most 180 +
    // 1 + 16 = 197 characters.
    const QString safeExtension = MakeSafeFileName(extension, 16);
    return MakeSafeFileName(name, kMaximumExportNameLength) + QLatin1Char('.') + safeExtension;
}

// A view that reports more than 0 here must also draw those pages in PrintAdditionalPage(), which
// is empty by default.
int DocumentView::CountAdditionalPages() const
{
    return 0;
}

// Only selects the message for a printout without pages; it does not decide whether anything is
// printed.
bool DocumentView::HasPrintableContents() const
{
    return true;
}

bool DocumentView::IsHorizontallyZoomable() const
{
    return false;
}

bool DocumentView::IsVerticallyZoomable() const
{
    return false;
}

bool DocumentView::CanScaleHorizontally() const
{
    return false;
}

bool DocumentView::CanScaleVertically() const
{
    return false;
}

void DocumentView::SetColumnWrapText() {}
void DocumentView::PrintAdditionalPage(QPainter&, const QRectF&, int) const {}
// Print() calls this pair once around its page loop, so a layout shared by all pages can be built
// in the first and released in the second.
void DocumentView::BeginPrinting() const {}
void DocumentView::EndPrinting() const {}

void DocumentView::DrawTextImage(QPainter& painter, const QRectF& rect, const QString& text) const
{
    // The rectangle is in the view's units, which the painter takes to the printer's pixels:
    // at 1200 dpi and a small magnification a page would be an image of gigabytes, which
    // cannot be made, and the page would stay blank. The text needs no such resolution.
    constexpr double kLongestSide = 2048.0;
    const double longest = std::max(rect.width(), rect.height());
    // The image is only ever reduced. A rectangle of 8192 by 4096 gives a factor of 0.25 and an
    // image of 2048 by 1024, which drawImage() stretches back over the rectangle. The minimum of 1
    // by 1 avoids a null image when a side rounds to 0.
    const double factor = longest > kLongestSide ? kLongestSide / longest : 1.0;
    const QSize size = (rect.size() * factor).toSize().expandedTo(QSize(1, 1));
    painter.save();
    const QImage image = MakeTextImage(size, text);
    painter.drawImage(rect, image);
    painter.restore();
}

// Closes the view when the object it belongs to is gone from the project, and returns false in
// that case. A nil id means that the view is tied to no object. deleteLater() leaves the view
// alive until control is back in the event loop, so callers up the stack can still finish.
bool DocumentView::Update()
{
    if (GetProject() != nullptr && !m_objectId.is_nil() && FindObject(m_objectId) == nullptr) {
        m_closing = true;
        deleteLater();
        return false;
    }
    return View::Update();
}

void DocumentView::OnActivated()
{
    View::OnActivated();
    ContextManager::Instance().AddContext(kDocumentViewContext);
}

void DocumentView::OnDeactivated()
{
    View::OnDeactivated();
    ContextManager::Instance().RemoveContext(kDocumentViewContext);
}

// An object must pass both the active filter and the base view's own check; without a filter only
// the latter counts.
bool DocumentView::IsObjectShown(const domain::Object& object) const
{
    const presentation::Filter* filter = GetFilter();
    if (filter != nullptr && !filter->IsPresent(object)) {
        return false;
    }
    return View::IsObjectShown(object);
}

// Builds titles such as "Chart: Phase 1 [Critical]" from the base title, the location and the
// filter. Invisible locations and filters are left out.
QString DocumentView::MakeTitle() const
{
    QString title = View::MakeTitle();
    if (CanSetActiveLocation()) {
        const domain::Object* location = GetActiveLocation();
        if (location != nullptr && !location->IsInvisible()) {
            title += QStringLiteral(": %1").arg(QString::fromStdString(location->GetName()));
        }
    }
    if (CanSetActiveFilter()) {
        const presentation::Filter* filter = GetFilter();
        if (filter != nullptr && !filter->IsInvisible()) {
            title += QStringLiteral(" [%1]").arg(QString::fromStdString(filter->GetName()));
        }
    }
    return title;
}

bool DocumentView::ChangesOnlyOtherViews(const serialization::DiffStats& changes) const
{
    // A destroyed object can no longer be looked up to learn whether it was a view's settings, so
    // any destruction counts as relevant.
    if (!changes.destroyed.empty()) {
        return false;
    }
    const presentation::ViewSettings* own = GetViewSettings();
    const auto isOtherView = [own](const ObjectIdType& id) {
        const auto* settings = dynamic_cast<const presentation::ViewSettings*>(FindObject(id));
        return settings != nullptr && settings != own;
    };
    // An empty set passes all_of, so a change without created or changed objects also yields true.
    // If this view has no settings, those of any view count as another's.
    return std::all_of(changes.created.begin(), changes.created.end(), isOtherView) &&
           std::all_of(changes.changed.begin(), changes.changed.end(), isOtherView);
}

void DocumentView::closeEvent(QCloseEvent* event)
{
    View::closeEvent(event);
    deleteLater();
    // Receivers can still use the view during this signal, because deleteLater() has only queued
    // its deletion.
    Q_EMIT Closed();
}

}  // namespace mw::gui
