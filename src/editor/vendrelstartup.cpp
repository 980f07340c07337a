#include "editor/vendrelstartup.h"

#include "common/dataroot.h"
#include "common/dmstorage.h"
#include "common/format.h"
#include "common/globvars.h"
#include "common/messages.h"
#include "common/safefile.h"
#include "common/qttranslations.h"
#include "common/settingsstore.h"
#include "common/stringtable.h"
#include "editor/engine/editordatabase.h"
#include "editor/hauptformular.h"
#include "ui/altletters.h"
#include "ui/filedialogdates.h"
#include "ui/helpkey.h"
#include "ui/menukey.h"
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
    AnswerF1WithHelp();
    OpenContextMenusWithShiftF10();
    KeepAltLettersOutOfFields();
    ShowFileDatesInProgramLocale();
    return qtTexts;
}

bool StartVendrelDataRoot(const QStringList &arguments)
{
    // The texts orvanta shows for its data folder, in vendrel's German, the
    // reasons of the writer included.
    const TextLanguage german(LangGerman);
    const StringTable texts(QStringLiteral("splash"));
    const QString chosen = QDir(ChosenDataRoot(arguments)).absolutePath();
    if (HoldsLineBreak(chosen)) {
        showError(Format(texts.text(QStringLiteral("DataRootLineBreak")), QDir::toNativeSeparators(chosen)));
        return false;
    }
    QString error;
    const QString root = ResolveDataRoot(arguments, &error);
    if (root.isEmpty()) {
        showError(error);
        return false;
    }
    GlobaleVariablen.ProgrammPfad = root;
    // A file the disk had no room for is named, so that the user knows what
    // the editor goes without (the keyword files, say) until the next start.
    QStringList missing;
    if (!SeedDataRoot(root, &error, &missing)) {
        constexpr qsizetype kNamed = 10;
        QString list = QDir::toNativeSeparators(missing.mid(0, kNamed).join(QStringLiteral(", ")));
        if (missing.size() > kNamed)
            list += QStringLiteral(" und %1 weitere").arg(missing.size() - kNamed);
        showWarning(Format(texts.text(QStringLiteral("DataRootIncomplete")), QDir::toNativeSeparators(root), error, list));
    }
    return true;
}

int RunVendrel(int argc, char **argv)
{
    PrepareProcessForSaves();
    QApplication app(argc, argv);
    KeepWindowsOnScreen();
    SetUpVendrelApplication();
    TMessageBoxService boxes(LangGerman);
    setMessageService(&boxes);
    if (!StartVendrelDataRoot(QApplication::arguments()))
        return 1;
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
