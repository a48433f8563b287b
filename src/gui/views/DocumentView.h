#pragma once

#include <QString>

#include "gui/views/View.h"
#include "presentation/reports/PrintSettings.h"

class QPainter;
class QPrinter;
class QRectF;
class QVariant;

namespace mw::presentation {
class Filter;
}

namespace mw::gui {

class DocumentViewManager;

/// The base of the views that show the open document in a dock widget: registration with
/// the manager, the active filter, location and highlight of the view settings, the
/// commands that the main window dispatches to the active view, and printing.
/// Every concrete view calls Close() in its destructor.
class DocumentView : public View {
    Q_OBJECT

public:
    /// What an axis shows.
    enum CoordinateType { NUMBER = 0, DATE_TIME = 1 };

    DocumentView(DocumentViewManager& manager, const ViewIdType& id);
    ~DocumentView() override = 0;

    DocumentViewManager& GetDocumentViewManager() { return m_documentViewManager; }
    const DocumentViewManager& GetDocumentViewManager() const { return m_documentViewManager; }
    /// Set when Update found the shown object gone; the view is then scheduled for deletion.
    bool IsClosing() const { return m_closing; }
    bool IsPrinting() const { return m_printing; }

    presentation::Filter* GetFilter();
    const presentation::Filter* GetFilter() const;
    const presentation::Filter* GetHighlight() const;
    /// The root location when none is set.
    domain::Object* GetActiveLocation();
    const domain::Object* GetActiveLocation() const;
    void SetActiveFilter(presentation::Filter* filter);
    void SetActiveLocation(domain::Object* location);
    void SetActiveHighlight(presentation::Filter* filter);

    /// Unregisters from the manager.
    void Close();

    static presentation::PrintSettings* GetPrintSettings();
    /// The tallest of the band's three texts laid out as HTML.
    static double GetHeaderHeight(const presentation::PrintSettings& settings,
                                  presentation::PrintSettings::HeaderType type);

    /// Prints the pages of the printer's range with frame, header and footer; the total page
    /// count, or 0 when painting on the printer could not begin. A view without pages prints
    /// one page that says why, counts it, and gives that text in `noPagesText` when given.
    virtual int Print(QPrinter& printer, QString* noPagesText) const;
    int Print(QPrinter& printer) const { return Print(printer, nullptr); }
    virtual CoordinateType GetAxisCoordinateType(Qt::Orientation orientation) const = 0;
    virtual double GetAxisCoordinate(Qt::Orientation orientation, const QVariant& value) const = 0;
    virtual QVariant GetAxisValue(Qt::Orientation orientation, double coordinate) const = 0;
    virtual bool CanSetActiveLocation() const;
    virtual bool CanSetActiveFilter() const;
    virtual void SelectAll();
    virtual void ClearSelection();
    virtual void InsertRows();
    virtual void DeleteRows();
    virtual void InsertColumn();
    virtual void DeleteColumn();
    virtual void SortAscending();
    virtual void SortDescending();
    virtual void ClearSort();
    virtual void IndentObjects();
    virtual void OutdentObjects();
    virtual void FindNext(const QString& text, Qt::MatchFlags flags);
    virtual void FindPrevious(const QString& text, Qt::MatchFlags flags);
    virtual void Replace(const QString& text, const QString& replacement, Qt::MatchFlags flags);
    virtual void ReplaceAll(const QString& text, const QString& replacement, Qt::MatchFlags flags);
    /// "<file> - <title> - <timestamp>.<extension>" as a bare file name: characters that could
    /// name another folder or a device are replaced, so it can only be joined to a chosen folder.
    virtual QString MakeExportFileName(const QString& extension) const;
    virtual int CountAdditionalPages() const;
    /// Whether the view shows anything to print at all; when not, no magnification helps.
    virtual bool HasPrintableContents() const;
    /// Whether the printout can be spread over several pages across, or down.
    virtual bool IsHorizontallyZoomable() const;
    virtual bool IsVerticallyZoomable() const;
    virtual bool CanScaleHorizontally() const;
    virtual bool CanScaleVertically() const;
    virtual void SetColumnWrapText();
    /// Draws content page `page` (from 1) into the page rectangle.
    virtual void PrintContents(QPainter& painter, const QRectF& pageRect, int page) const = 0;
    virtual void PrintAdditionalPage(QPainter& painter, const QRectF& pageRect, int page) const;
    /// Around the pages of one printout: what every page shares may stay laid out for printing
    /// from the first page to the last, instead of being set up and put back on each. Pages
    /// print the same either way; the pairs nest.
    virtual void BeginPrinting() const;
    virtual void EndPrinting() const;
    virtual int CountPages(QPainter& painter, const QRectF& pageRect) const = 0;
    /// The text centred in white on red, filling the rectangle.
    virtual void DrawTextImage(QPainter& painter, const QRectF& rect, const QString& text) const;

    bool Update() override;
    void OnActivated() override;
    void OnDeactivated() override;
    bool IsObjectShown(const domain::Object& object) const override;
    QString MakeTitle() const override;

Q_SIGNALS:
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    /// The id of the one object the view shows; nil for views of the whole project.
    void SetObjectId(const ObjectIdType& id) { m_objectId = id; }
    /// Whether every object that `changes` names is the settings of another view (a column
    /// width, another view's filter), none of which a view that reads only its own shows.
    bool ChangesOnlyOtherViews(const serialization::DiffStats& changes) const;

private:
    DocumentViewManager& m_documentViewManager;
    mutable bool m_printing = false;
    ObjectIdType m_objectId{};
    bool m_closing = false;
};

/// A file name part with every character outside letters, digits, blank, '-', '_', '.' and
/// parentheses replaced by '_', leading dots and blanks removed and the length capped.
QString MakeSafeFileName(const QString& name, int maximumLength);

}  // namespace mw::gui
