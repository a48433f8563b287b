/*
 * Finds the online help page for the place where the user works and opens it in the browser.
 * Widgets are tagged with a topic's page name through a dynamic property; ShowHelp picks a widget,
 * and GetHelpUrl searches from it upwards for a tag, then tries the active view, then settles for
 * the index page. The topic table links both halves: tagging reads it by number, the search by
 * page name.
 */
#include "gui/services/Help.h"

#include <array>
#include <iterator>

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMessageBox>
#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "gui/foundation/Global.h"
#include "gui/foundation/MainWindowServices.h"
#include "gui/foundation/Preferences.h"

namespace mw::gui {

namespace {

constexpr const char* kHelpTopicProperty = "mw/helpTopic";
// The first folder of every help path, so changing it moves all links at once.
constexpr const char* kHelpVersion = "8.1";
constexpr const char* kDefaultLanguage = "en";
const QString kIndexPage = QStringLiteral("index.html");
/// The languages the help site is written in.
const QStringList kHelpLanguages = {QStringLiteral("en")};

// Rows must stand in the order of the HelpTopic numbers without gaps, because FindRow indexes by
// number and does not compare the topic member. A new topic needs its enumerator, its row at the
// same position and a larger array size; a size raised without a row leaves an entry whose id is
// null.
const std::array<HelpTopicRow, 64> kTopics = {{
    {HelpTopic::CalendarReference, "calendar-reference"},
    {HelpTopic::MassHaulReference, "mass-haul-reference"},
    {HelpTopic::NonworkingDays, "nonworking-days"},
    {HelpTopic::ConceptsActualHauls, "concepts-actual-hauls"},
    {HelpTopic::ConceptsActualQuantities, "concepts-actual-quantities"},
    {HelpTopic::ConceptsBaselines, "concepts-baselines"},
    {HelpTopic::ConceptsDependencies, "concepts-dependencies"},
    {HelpTopic::ConceptsHaulResourceTypes, "concepts-haul-resource-types"},
    {HelpTopic::ConceptsHauls, "concepts-hauls"},
    {HelpTopic::ConceptsIntersections, "concepts-intersections"},
    {HelpTopic::ConceptsLocations, "concepts-locations"},
    {HelpTopic::ConceptsMaterialTypes, "concepts-material-types"},
    {HelpTopic::ConceptsMilestone, "concepts-milestone"},
    {HelpTopic::ConceptsResourceTypes, "concepts-resource-types"},
    {HelpTopic::ConceptsStockpiles, "concepts-stockpiles"},
    {HelpTopic::ConceptsTasks, "concepts-tasks"},
    {HelpTopic::ConceptsUsageBreaks, "concepts-usage-breaks"},
    {HelpTopic::GettingStartedIntroduction, "getting-started-introduction"},
    {HelpTopic::GettingStartedSupportedFileFormats, "getting-started-supported-file-formats"},
    {HelpTopic::GettingStartedWhatIsNewInKestroProject80, "getting-started-what-is-new-in-kestro-project-8-0"},
    {HelpTopic::HowToAddGraphics, "how-to-add-graphics"},
    {HelpTopic::HowToAddManualHauls, "how-to-add-manual-hauls"},
    {HelpTopic::HowToAllowOrBlockHauls, "how-to-allow-or-block-hauls"},
    {HelpTopic::HowToChainTasks, "how-to-chain-tasks"},
    {HelpTopic::HowToCreateAnIntersection, "how-to-create-an-intersection"},
    {HelpTopic::HowToEditProjectProperties, "how-to-edit-project-properties"},
    {HelpTopic::HowToImportActualHaulsFromQuillmere3d, "how-to-import-actual-hauls-from-quillmere3d"},
    {HelpTopic::HowToImportDataFromOtherProjects, "how-to-import-data-from-other-projects"},
    {HelpTopic::HowToImportQuantitiesFromExcel, "how-to-import-quantities-from-excel"},
    {HelpTopic::HowToRunHaulCalculation, "how-to-run-haul-calculation"},
    {HelpTopic::HowToSetItemNamesAndLabels, "how-to-set-item-names-and-labels"},
    {HelpTopic::HowToSetResourceConstraintsAndResourceLeveling,
     "how-to-set-resource-constraints-and-resource-leveling"},
    {HelpTopic::HowToSetTaskFloatsAndCriticalPath, "how-to-set-task-floats-and-critical-path"},
    {HelpTopic::HowToSetTaskTimingConstraints, "how-to-set-task-timing-constraints"},
    {HelpTopic::HowToSplitAndMergeTasks, "how-to-split-and-merge-tasks"},
    {HelpTopic::HowToUseCustomProperties, "how-to-use-custom-properties"},
    {HelpTopic::HowToUseMaterialTypeDependencies, "how-to-use-material-type-dependencies"},
    {HelpTopic::HowToUseTheDependencyCreator, "how-to-use-the-dependency-creator"},
    {HelpTopic::HowToWorkWithTemplates, "how-to-work-with-templates"},
    {HelpTopic::PanesAnalysis, "panes-analysis"},
    {HelpTopic::PanesHaulsPane, "panes-hauls-pane"},
    {HelpTopic::PanesPanes, "panes-panes"},
    {HelpTopic::PanesProjectExplorer, "panes-project-explorer"},
    {HelpTopic::PanesPropertiesPane, "panes-properties-pane"},
    {HelpTopic::PanesQuantitiesPane, "panes-quantities-pane"},
    {HelpTopic::TutorialsSampleprojectschedulingmapview, "tutorials-sampleprojectschedulingmapview"},
    {HelpTopic::UiOverviewProgramOptions, "ui-overview-program-options"},
    {HelpTopic::UiOverviewPropertiesDialog, "ui-overview-properties-dialog"},
    {HelpTopic::UiOverviewUiOverview, "ui-overview-ui-overview"},
    {HelpTopic::UiOverviewWindowLayouts, "ui-overview-window-layouts"},
    {HelpTopic::ViewsCalendarAxis, "views-calendar-axis"},
    {HelpTopic::ViewsChartView, "views-chart-view"},
    {HelpTopic::ViewsDatasheets, "views-datasheets"},
    {HelpTopic::ViewsFiltering, "views-filtering"},
    {HelpTopic::ViewsGanttView, "views-gantt-view"},
    {HelpTopic::ViewsLocationLayouts, "views-location-layouts"},
    {HelpTopic::ViewsMapView, "views-map-view"},
    {HelpTopic::ViewsMaps, "views-maps"},
    {HelpTopic::ViewsMassCurveView, "views-mass-curve-view"},
    {HelpTopic::ViewsPrinting, "views-printing"},
    {HelpTopic::ViewsReports, "views-reports"},
    {HelpTopic::ViewsResourceView, "views-resource-view"},
    {HelpTopic::ViewsTimeLocationView, "views-time-location-view"},
    {HelpTopic::ViewsViews, "views-views"},
}};

const HelpTopicRow* FindRow(HelpTopic topic)
{
    // Numbers start at 1 and indices at 0: CalendarReference (1) is row 0 and ViewsViews (64) is
    // row 63. 0 and 65 both give null.
    const int number = static_cast<int>(topic);
    if (number < 1 || number > static_cast<int>(kTopics.size())) {
        return nullptr;
    }
    return &kTopics[static_cast<std::size_t>(number - 1)];
}

/// The first two letters of a language tag ("en-GB", "fi_FI"), when the site has them.
QString GetHelpLanguage(const QString& language)
{
    // "en-GB" becomes "en_GB", then "en", which is listed. "fi_FI" becomes "fi", which is not, so
    // the default is used, as it is for an empty tag.
    QString code = language;
    code.replace(QLatin1Char('-'), QLatin1Char('_'));
    code = code.section(QLatin1Char('_'), 0, 0).toLower();
    if (code.size() == 2 && kHelpLanguages.contains(code)) {
        return code;
    }
    return QString::fromLatin1(kDefaultLanguage);
}

/// The widget the user works in: inside an open modal window, else the focus or the active
/// window.
QWidget* ChooseHelpWidget()
{
    QWidget* focus = QApplication::focusWidget();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // A focus outside the modal window is passed over in favour of the modal itself. The
        // equality test is needed because isAncestorOf does not count a widget as its own
        // ancestor.
        return focus != nullptr && (focus == modal || modal->isAncestorOf(focus)) ? focus : modal;
    }
    return focus != nullptr ? focus : QApplication::activeWindow();
}

}  // namespace

QString HelpTopicRow::GetPagePath() const
{
    return QStringLiteral("topics/%1.html").arg(QLatin1String(id));
}

void SetHelpTopic(QObject& object, HelpTopic topic)
{
    const HelpTopicRow* row = FindRow(topic);
    // An invalid QVariant removes a dynamic property, so an object can be untagged again. The page
    // name is stored rather than the number, and FindHelpTopic matches on that text.
    object.setProperty(kHelpTopicProperty, row == nullptr ? QVariant() : QVariant(QString::fromLatin1(row->id)));
}

const HelpTopicRow* FindHelpTopic(QWidget* widget)
{
    QObject* object = widget;
    while (object != nullptr) {
        // An untagged object yields an empty string. A tag that matches no row does not end the
        // search either; it goes on with the parent.
        const QString id = object->property(kHelpTopicProperty).toString();
        if (!id.isEmpty()) {
            for (const HelpTopicRow& row : kTopics) {
                if (id == QLatin1String(row.id)) {
                    return &row;
                }
            }
        }
        // Tested after the window's own tag was read, so a dialog's topic counts, but an untagged
        // dialog does not take over the topic of the window that owns it. A null widget never
        // enters the loop and gives null.
        if (object->isWidgetType() && static_cast<QWidget*>(object)->isWindow()) {
            return nullptr;
        }
        object = object->parent();
    }
    return nullptr;
}

QString GetHelpHost()
{
    const QString fallback = QStringLiteral("help.") + QCoreApplication::organizationDomain();
    // The default applies only while the key is absent; a stored value is returned as it is, even
    // an empty one.
    return QSettings().value(QStringLiteral("Help/host"), fallback).toString();
}

QUrl GetHelpUrl(QWidget* widget, const QString& language)
{
    const QString helpLanguage = GetHelpLanguage(language);
    const HelpTopicRow* row = FindHelpTopic(widget);
    // The ribbon and the panes carry no topic of their own: in the main window the page
    // is the current view's.
    MainWindowServices* mainWindow = GetMainWindowServices();
    // Limited to widgets of the main window itself, so an untagged dialog gets the index page and
    // not the page of the view behind it. Without an active view the second search starts from
    // null and also ends at the index.
    if (row == nullptr && widget != nullptr && mainWindow != nullptr && widget->window() == mainWindow->GetWindow()) {
        row = FindHelpTopic(mainWindow->GetActiveViewWidget());
    }
    const QString page = row != nullptr ? row->GetPagePath() : kIndexPage;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(GetHelpHost());
    // With the topic ViewsGanttView the path is "/8.1/en/topics/views-gantt-view.html"; without a
    // topic it is "/8.1/en/index.html".
    url.setPath(QStringLiteral("/%1/%2/%3").arg(QLatin1String(kHelpVersion), helpLanguage, page));
    return url;
}

void ShowHelp()
{
    // May be null when no window of the program is active; GetHelpUrl then gives the index page,
    // and the warning box has no parent.
    QWidget* widget = ChooseHelpWidget();
    const QUrl url = GetHelpUrl(widget, GetPreferences().language);
    // True means that the address was handed to the desktop, not that the page loaded, so an
    // unreachable site brings no warning here.
    if (QDesktopServices::openUrl(url)) {
        return;
    }
    // Qt looks translations up by context and source text together, so both strings below are
    // found only under this exact class name.
    const char* context = "mw::gui::MainWindow";
    const QString text =
        QCoreApplication::translate(context, "Could not open online help. Open this address in your browser:");
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate(context, "Help"),
                    text + QLatin1Char('\n') + url.toString(), QMessageBox::Ok, widget);
    // So that the address can be copied into the browser.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

}  // namespace mw::gui
