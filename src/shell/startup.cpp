/*
 * Runs the program from process set-up to shutdown. RunOrvanta installs the message service,
 * claims the single instance, has StartDataRoot fix the data folder, lets the splash window load
 * the settings, and creates the storage, the main window and the database before it enters the
 * event loop. The order matters, since later stages use what earlier ones left behind, such as the
 * program folder. The result is 0 for a second instance or a screen that is too small, 1 for a
 * failed step, and otherwise that of the event loop.
 */
#include "shell/startup.h"

#include "common/dataroot.h"
#include "common/dmstorage.h"
#include "common/format.h"
#include "common/globvars.h"
#include "common/messages.h"
#include "common/safefile.h"
#include "common/savefailures.h"
#include "shell/hauptformularunit.h"
#include "shell/mainwindowparts.h"
#include "shell/engine/singleinstance.h"
#include "shell/engine/updateinstall.h"
#include "shell/splashunit.h"
#include "sitecheck/valmain.h"
#include "submission/postitprogress.h"
#include "data/datenmodul.h"
#include "ui/altletters.h"
#include "ui/filedialogdates.h"
#include "ui/helpkey.h"
#include "ui/menukey.h"
#include "ui/messageboxservice.h"
#include "ui/valuestart.h"
#include "ui/windowplacement.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <memory>

namespace vt {

bool StartDataRoot(const QStringList &arguments)
{
    const StringTable splashTexts(QStringLiteral("splash"));
    // The path is made absolute first, so a relative argument is checked together with the folder
    // it is relative to.
    const QString chosen = QDir(ChosenDataRoot(arguments)).absolutePath();
    if (HoldsLineBreak(chosen)) {
        showError(Format(splashTexts.text(QStringLiteral("DataRootLineBreak")), QDir::toNativeSeparators(chosen)));
        return false;
    }
    QString error;
    const QString root = ResolveDataRoot(arguments, &error);
    // An empty root is the sign of failure; the reason is in error.
    if (root.isEmpty()) {
        showError(Format(splashTexts.text(QStringLiteral("DataRootError")), error));
        return false;
    }
    GlobaleVariablen.ProgrammPfad = root;
    // A failure to seed is reported but does not end the start, because the folder itself has been
    // settled.
    if (!SeedDataRoot(root, &error))
        showWarning(Format(splashTexts.text(QStringLiteral("DataRootError")), error));
    return true;
}

int RunOrvanta(int argc, char **argv)
{
    PrepareProcessForSaves();
    QApplication app(argc, argv);
    KeepWindowsOnScreen();
    QApplication::setOrganizationName(QStringLiteral("Veltrane"));
    QApplication::setApplicationName(QStringLiteral("orvanta"));
    TMessageBoxService boxes;
    setMessageService(&boxes);
    ShowStartOfProgramValues();
    AnswerF1WithHelp();
    OpenContextMenusWithShiftF10();
    KeepAltLettersOutOfFields();
    ShowFileDatesInProgramLocale();
    InstallPostItProgressDialog();
    const StringTable splashTexts(QStringLiteral("splash"));

    // The guard is a local of this function, so it lasts until the program has shut down.
    SingleInstance guard(QStringLiteral("orvanta"));
    const SingleInstance::Result instance = guard.acquire();
    if (instance == SingleInstance::Result::Secondary)
        return 0;
    if (instance == SingleInstance::Result::Unreachable) {
        showError(Format(splashTexts.text(QStringLiteral("InstanceUnreachable")),
                         QDir::toNativeSeparators(guard.lockFolder())));
        return 1;
    }

    if (!StartDataRoot(QApplication::arguments()))
        return 1;

    auto splash = std::make_unique<tfrmsplashmain>();
    splash->show();
    // The event loop is not running yet; this lets the splash window paint before FormShow blocks.
    app.processEvents();
    if (!splash->FormShow())
        return 0;
    // Unlike Unreachable, Unguarded lets the start go on. The warning waits until FormShow has set
    // the language.
    if (instance == SingleInstance::Result::Unguarded)
        showWarning(Format(splashTexts.text(QStringLiteral("LockWarning")), QDir::toNativeSeparators(guard.lockFolder())));

    // No application display name: Qt would append it to every window
    // title, and each window has its own caption.
    // The modules and windows, in this order; the splash goes in any case.
    TdmStorage::instance();
    auto mainWindow = std::make_unique<TfrmHauptFormular>(MainWindowParts());
    // A constructor cannot return a result, so the window reports here whether its creation
    // worked.
    if (!mainWindow->CreatedOk())
        return 1;
    tdatenmodul database;
    // The global points to a local object, so it is cleared below before the function returns.
    datenmodul = &database;
    if (!database.DataModuleCreate())
        return 1;
    splash.reset();

    QObject::connect(&guard, &SingleInstance::activationRequested, mainWindow.get(), &TfrmHauptFormular::BringToFront);
    mainWindow->show();
    // A program update the upgrader could not finish is said once, here.
    const QString upgrade = TakeUpgraderNote(GlobaleVariablen.ProgrammPfad);
    if (!upgrade.isEmpty())
        showWarning(Format(StringTable(QStringLiteral("upmanager")).text(QStringLiteral("UpgradeFailed")),
                           QString::fromLatin1(kProgramName), upgrade));
    // A page named on the command line opens in the HTML validator, a
    // ranking mission ("*.raf") in the Ranking Analyzer (which reads it).
    const QString page = HtmlDocumentArgument(QApplication::arguments());
    if (!page.isEmpty())
        EnsureValidatorWindow()->OpenDocument(page);
    // Without the data root arguments, entry 0 is the program and entry 1 the first real argument,
    // so a mission file is found whether or not a data root was given as well.
    const QStringList arguments = StripDataRootArguments(QApplication::arguments());
    if (arguments.size() > 1 && arguments.at(1).endsWith(QLatin1String(".raf"), Qt::CaseInsensitive)
        && QFileInfo(arguments.at(1)).isFile()) {
        // The zero timer fires once the event loop runs, so the modal tool does not hold up the
        // rest of the start. With the window as context, the call is dropped if the window has
        // gone.
        QTimer::singleShot(0, mainWindow.get(), [window = mainWindow.get()] { window->RunTool(tools::Ranker); });
    }
    const int result = app.exec();
    delete ValidatorWindow();
    // The window is destroyed by hand while the database and the message service still exist;
    // leaving it to the end of the scope would destroy it after the database.
    mainWindow.reset();
    TellPendingSaveFailures(); // the auto-fill fields store their entries as their window goes
    datenmodul = nullptr;
    setMessageService(nullptr);
    return result;
}

} // namespace vt
