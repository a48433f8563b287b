#pragma once

#include <QString>
#include <QUrl>

class QObject;
class QWidget;

namespace mw::gui {

/// The pages of the online help, numbered as the site's topic table; 0 is no topic.
enum HelpTopic : int {
    CalendarReference = 1,
    MassHaulReference = 2,
    NonworkingDays = 3,
    ConceptsActualHauls = 4,
    ConceptsActualQuantities = 5,
    ConceptsBaselines = 6,
    ConceptsDependencies = 7,
    ConceptsHaulResourceTypes = 8,
    ConceptsHauls = 9,
    ConceptsIntersections = 10,
    ConceptsLocations = 11,
    ConceptsMaterialTypes = 12,
    ConceptsMilestone = 13,
    ConceptsResourceTypes = 14,
    ConceptsStockpiles = 15,
    ConceptsTasks = 16,
    ConceptsUsageBreaks = 17,
    GettingStartedIntroduction = 18,
    GettingStartedSupportedFileFormats = 19,
    GettingStartedWhatIsNewInKestroProject80 = 20,
    HowToAddGraphics = 21,
    HowToAddManualHauls = 22,
    HowToAllowOrBlockHauls = 23,
    HowToChainTasks = 24,
    HowToCreateAnIntersection = 25,
    HowToEditProjectProperties = 26,
    HowToImportActualHaulsFromQuillmere3d = 27,
    HowToImportDataFromOtherProjects = 28,
    HowToImportQuantitiesFromExcel = 29,
    HowToRunHaulCalculation = 30,
    HowToSetItemNamesAndLabels = 31,
    HowToSetResourceConstraintsAndResourceLeveling = 32,
    HowToSetTaskFloatsAndCriticalPath = 33,
    HowToSetTaskTimingConstraints = 34,
    HowToSplitAndMergeTasks = 35,
    HowToUseCustomProperties = 36,
    HowToUseMaterialTypeDependencies = 37,
    HowToUseTheDependencyCreator = 38,
    HowToWorkWithTemplates = 39,
    PanesAnalysis = 40,
    PanesHaulsPane = 41,
    PanesPanes = 42,
    PanesProjectExplorer = 43,
    PanesPropertiesPane = 44,
    PanesQuantitiesPane = 45,
    TutorialsSampleprojectschedulingmapview = 46,
    UiOverviewProgramOptions = 47,
    UiOverviewPropertiesDialog = 48,
    UiOverviewUiOverview = 49,
    UiOverviewWindowLayouts = 50,
    ViewsCalendarAxis = 51,
    ViewsChartView = 52,
    ViewsDatasheets = 53,
    ViewsFiltering = 54,
    ViewsGanttView = 55,
    ViewsLocationLayouts = 56,
    ViewsMapView = 57,
    ViewsMaps = 58,
    ViewsMassCurveView = 59,
    ViewsPrinting = 60,
    ViewsReports = 61,
    ViewsResourceView = 62,
    ViewsTimeLocationView = 63,
    ViewsViews = 64,
};

/// One row of the topic table.
struct HelpTopicRow {
    HelpTopic topic;
    /// The page's name on the help site, ASCII.
    const char* id;

    /// "topics/<id>.html", relative to the site's language folder.
    QString GetPagePath() const;
};

/// Tags the object with the topic; a number outside the table removes the tag.
void SetHelpTopic(QObject& object, HelpTopic topic);

/// The row of the topic tagged on the widget or its nearest tagged ancestor within its window;
/// null when there is none.
const HelpTopicRow* FindHelpTopic(QWidget* widget);

/// The help site's host: the setting "Help/host", by default "help." and the organisation's
/// domain.
QString GetHelpHost();

/// The help page for the widget in the help language nearest to the application language.
QUrl GetHelpUrl(QWidget* widget, const QString& language);

/// Opens the help page of the widget the user works in; a warning with the address when the
/// browser cannot be started.
void ShowHelp();

}  // namespace mw::gui
