#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace vt {

class TVTProjectData;

// What the main window asks of the page of section 1.
class IDetailsPage
{
public:
    virtual ~IDetailsPage() = default;
    virtual QWidget *Widget() = 0;
    // The page works on this project from now on.
    virtual void SetProject(TVTProjectData *project) = 0;
    virtual void DetailsToForm() = 0; // show the project (never marks it changed)
    virtual void FormToDetails() = 0; // write pending edits into the project
    virtual void ShowGroup(int group) = 0;
};

// What the main window asks of the search-service page of sections 3 and 4.
class IServicePage
{
public:
    virtual ~IServicePage() = default;
    virtual QWidget *Widget() = 0;
    // Sets up the list over the services table; false (with *error) when
    // that fails.
    virtual bool InitServiceTable(QString *error) = 0;
    // Section 3 lists the automatic services, section 4 the manual ones.
    virtual void SetSection(int section) = 0;
    virtual int ListedCount() const = 0;
};

// The tools and dialogs that the main window's menu and start open, by name.
namespace tools {
inline const QString SiteChecker = QStringLiteral("SiteChecker");
inline const QString Ranker = QStringLiteral("Ranker");
inline const QString Options = QStringLiteral("Options");
inline const QString UpdateManager = QStringLiteral("UpdateManager");
inline const QString Assistant = QStringLiteral("Assistant");
inline const QString ExportServices = QStringLiteral("ExportServices");
inline const QString ImportDetails = QStringLiteral("ImportDetails");
inline const QString HtmlEditor = QStringLiteral("HtmlEditor");
inline const QString MultiExpress = QStringLiteral("MultiExpress");
inline const QString MultiDetail = QStringLiteral("MultiDetail");
inline const QString WebsiteScanner = QStringLiteral("WebsiteScanner");
inline const QString TipOfTheDay = QStringLiteral("TipOfTheDay");
inline const QString About = QStringLiteral("About");
} // namespace tools

class TfrmHauptFormular;

// How the program puts its pages and tools into the main window. A part left
// empty (tests of the window alone) leaves its panel empty and its command
// without effect.
struct TMainWindowParts {
    std::function<std::unique_ptr<IDetailsPage>(TfrmHauptFormular &)> createDetailsPage;
    std::function<QWidget *(TfrmHauptFormular &)> createMetaTagPage;
    std::function<std::unique_ptr<IServicePage>(TfrmHauptFormular &)> createServicePage;
    // A tool runs modally over the main window.
    QHash<QString, std::function<void(TfrmHauptFormular &)>> tools;
    // Whether updates exist (the automatic search at start); none by default.
    std::function<bool(TfrmHauptFormular &)> updatesAvailable;
};

} // namespace vt
