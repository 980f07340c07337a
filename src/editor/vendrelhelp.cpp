#include "editor/vendrelhelp.h"

#include "common/messages.h"
#include "common/stringtable.h"
#include "editor/shellopen.h"
#include "ui/helpkey.h"
#include "ui/helptopic.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace vt::editor {

bool ShowVendrelHelp(int context)
{
    QString refusal;
    const QString page = HelpPagePath(context, LangGerman, &refusal);
    if (!refusal.isEmpty())
        showError(refusal);
    return !page.isEmpty() && OpenWithShell(nullptr, page);
}

void InstallHelpKey(QWidget *window, int context)
{
    auto *key = new QShortcut(QKeySequence::HelpContents, window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window, [context] { ShowVendrelHelp(context); });
    SetWindowHelp(window, [context] { ShowVendrelHelp(context); });
}

} // namespace vt::editor
