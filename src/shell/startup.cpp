#include "shell/startup.h"

#include "common/dataroot.h"
#include "common/dmstorage.h"
#include "common/format.h"
#include "common/globvars.h"
#include "common/messages.h"
#include "shell/hauptformularunit.h"
#include "shell/singleinstance.h"
#include "shell/splashunit.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

namespace vt {

namespace {

class MessageBoxes : public IMessageService
{
public:
    MsgButton ask(MsgType type, const QString &text, int buttons, MsgButton defaultButton) override
    {
        QMessageBox box(QApplication::activeWindow());
        static const QMessageBox::Icon icons[] = {QMessageBox::Critical, QMessageBox::Warning,
                                                   QMessageBox::Information, QMessageBox::Question};
        box.setIcon(icons[int(type)]);
        box.setWindowTitle(messageTitle(type));
        box.setText(text);
        QHash<QAbstractButton *, MsgButton> map;
        for (int b = MsgYes; b <= MsgHelp; b <<= 1) {
            if (!(buttons & b))
                continue;
            const auto role = (b == MsgNo || b == MsgCancel || b == MsgAbort) ? QMessageBox::RejectRole
                                                                             : QMessageBox::AcceptRole;
            QPushButton *button = box.addButton(buttonCaption(MsgButton(b)), role);
            map.insert(button, MsgButton(b));
            if (b == defaultButton)
                box.setDefaultButton(button);
        }
        box.exec();
        return map.value(box.clickedButton(), MsgCancel);
    }
};

} // namespace

int RunOrvanta(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Veltrane"));
    QApplication::setApplicationName(QStringLiteral("orvanta"));
    MessageBoxes boxes;
    setMessageService(&boxes);
    const StringTable splashTexts(QStringLiteral("splash"));

    SingleInstance guard(QStringLiteral("orvanta"));
    const SingleInstance::Result instance = guard.acquire();
    if (instance == SingleInstance::Result::Secondary)
        return 0;

    QString error;
    const QString root = ResolveDataRoot(QApplication::arguments(), &error);
    if (root.isEmpty()) {
        showError(Format(splashTexts.text(QStringLiteral("DataRootError")), error));
        return 1;
    }
    GlobaleVariablen.ProgrammPfad = root;
    if (!SeedDataRoot(root, &error))
        showWarning(Format(splashTexts.text(QStringLiteral("DataRootError")), error));

    auto splash = std::make_unique<tfrmsplashmain>();
    splash->show();
    app.processEvents();
    if (!splash->FormShow())
        return 0;
    if (instance == SingleInstance::Result::Unguarded)
        showWarning(Format(splashTexts.text(QStringLiteral("LockWarning")), QDir::toNativeSeparators(guard.lockFolder())));

    QApplication::setApplicationDisplayName(QString::fromLatin1(kApplicationTitle));
    TdmStorage::instance();
    std::unique_ptr<TfrmHauptFormular> mainWindow;
    try {
        mainWindow = std::make_unique<TfrmHauptFormular>();
    } catch (...) {
        splash.reset();
        throw;
    }
    splash.reset();

    QObject::connect(&guard, &SingleInstance::activationRequested, mainWindow.get(), &TfrmHauptFormular::BringToFront);
    mainWindow->show();
    const int result = app.exec();
    mainWindow.reset();
    setMessageService(nullptr);
    return result;
}

} // namespace vt
