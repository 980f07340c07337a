#include "editor/vendrelstartup.h"

#include "common/dataroot.h"
#include "common/dmstorage.h"
#include "common/globvars.h"
#include "common/messages.h"
#include "common/safefile.h"
#include "common/qttranslations.h"
#include "common/settingsstore.h"
#include "common/stringtable.h"
#include "editor/engine/editordatabase.h"
#include "editor/hauptformular.h"
#include "ui/messageboxservice.h"
#include "ui/valuestart.h"
#include "ui/windowplacement.h"

#include <QApplication>
#include <QDir>

namespace vt::editor {

QtTranslations *SetUpVendrelApplication()
{
    QApplication::setOrganizationName(QStringLiteral("Veltrane"));
    QApplication::setApplicationName(QStringLiteral("vendrel"));
    // No application display name: Qt would append it to every caption, and
    // each window and box has its own.
    auto *qtTexts = new QtTranslations(QCoreApplication::instance());
    qtTexts->SetLanguage(LangGerman);
    ShowStartOfProgramValues();
    return qtTexts;
}

int RunVendrel(int argc, char **argv)
{
    PrepareProcessForSaves();
    QApplication app(argc, argv);
    KeepWindowsOnScreen();
    SetUpVendrelApplication();
    TMessageBoxService boxes(LangGerman);
    setMessageService(&boxes);
    QString error;
    const QString root = ResolveDataRoot(QApplication::arguments(), &error);
    if (root.isEmpty()) {
        showError(QStringLiteral("Der Programmordner konnte nicht angelegt werden:\n") + error);
        return 1;
    }
    GlobaleVariablen.ProgrammPfad = root;
    if (!SeedDataRoot(root, &error))
        showWarning(error);
    // The shared storage module and wait dialog speak the language orvanta
    // was set to; vendrel's own windows are German. Settings it cannot read
    // are kept aside (orvanta writes new ones).
    if (!LoadSettings() && !UnreadableSettingsKeptAs().isEmpty())
        showWarning(QStringLiteral("Die Einstellungsdatei %1 konnte nicht gelesen werden. Sie wurde unverändert als %2 "
                                   "aufbewahrt; es gelten die Standardeinstellungen.")
                        .arg(QDir::toNativeSeparators(SettingsFilePath()), QDir::toNativeSeparators(UnreadableSettingsKeptAs())));
    TdmStorage::instance();
    // Dates and numbers read as vendrel's German windows do.
    LanguageDispatcher::instance().pinLocale(LangGerman);
    LanguageDispatcher::instance().setActiveLanguage(RegistryEintraege.IDUISprache);

    TDatenmodul database;
    TfrmHauptformular window(database);
    if (!window.FormShow())
        return 1;
    window.show();
    const int result = app.exec();
    setMessageService(nullptr);
    return result;
}

} // namespace vt::editor
