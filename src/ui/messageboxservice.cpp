/*
 * Turns a question from the program's logic into a modal QMessageBox and the clicked button back
 * into a MsgButton. Both public calls end in show(), which picks the parent window and the
 * language, builds the buttons from a bit mask, and waits in exec(). Language 0 means the shared
 * interface texts; any other number reads titles and captions from the string table in that
 * language.
 */
#include "ui/messageboxservice.h"

#include "common/stringtable.h"
#include "ui/newwait.h"

#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>

namespace vt {

namespace {

QMessageBox::Icon iconOf(MsgType type)
{
    switch (type) {
    case MsgType::Error: return QMessageBox::Critical;
    case MsgType::Warning: return QMessageBox::Warning;
    case MsgType::Information: return QMessageBox::Information;
    case MsgType::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The role decides where the platform's style places the button. The answer does not depend on it,
// since show() looks up the clicked button itself.
QMessageBox::ButtonRole roleOf(MsgButton button)
{
    switch (button) {
    case MsgYes:
    case MsgYesToAll: return QMessageBox::YesRole;
    case MsgNo:
    case MsgNoToAll: return QMessageBox::NoRole;
    case MsgOk:
    case MsgAll: return QMessageBox::AcceptRole;
    case MsgCancel:
    case MsgAbort: return QMessageBox::RejectRole;
    default: return QMessageBox::ActionRole; // Retry, Ignore and Help close the box too
    }
}

// A button's caption in a fixed language; the string ids are those of
// buttonCaption().
QString captionIn(MsgButton button, int language)
{
    static const StringTable table(QStringLiteral("global"));
    static const QHash<int, QString> ids = {
        {MsgYes, QStringLiteral("BtnYes")},       {MsgNo, QStringLiteral("BtnNo")},
        {MsgOk, QStringLiteral("BtnOK")},         {MsgCancel, QStringLiteral("BtnCancel")},
        {MsgAbort, QStringLiteral("BtnAbort")},   {MsgRetry, QStringLiteral("BtnRetry")},
        {MsgIgnore, QStringLiteral("BtnIgnore")}, {MsgAll, QStringLiteral("BtnAll")},
        {MsgNoToAll, QStringLiteral("BtnNoToAll")}, {MsgYesToAll, QStringLiteral("BtnYesToAll")},
        {MsgHelp, QStringLiteral("BtnHelp")},
    };
    return table.text(ids.value(button), language);
}

QString titleIn(MsgType type, int language)
{
    static const StringTable table(QStringLiteral("global"));
    switch (type) {
    case MsgType::Error: return table.text(QStringLiteral("TitleError"), language);
    case MsgType::Warning: return table.text(QStringLiteral("TitleWarning"), language);
    case MsgType::Information: return table.text(QStringLiteral("TitleInformation"), language);
    case MsgType::Confirmation: return table.text(QStringLiteral("TitleConfirm"), language);
    }
    return {};
}

} // namespace

MsgButton TMessageBoxService::ask(MsgType type, const QString &text, int buttons, MsgButton defaultButton)
{
    return show(type, text, buttons, defaultButton, nullptr, nullptr);
}

MsgButton TMessageBoxService::askWithCheck(MsgType type, const QString &text, int buttons, MsgButton defaultButton,
                                           const QString &checkCaption, bool *checked)
{
    return show(type, text, buttons, defaultButton, &checkCaption, checked);
}

MsgButton TMessageBoxService::show(MsgType type, const QString &text, int buttons, MsgButton defaultButton,
                                   const QString *checkCaption, bool *checked)
{
    // A modal window comes first, as it blocks the others: a box over a blocked window would sit
    // behind it.
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    // The wait box steps aside while a box is shown: the box belongs to the
    // window the wait is for.
    if (auto *wait = qobject_cast<TfrmWaitDialog *>(parent); wait && wait->parentWidget())
        parent = wait->parentWidget()->window();
    QMessageBox box(parent);
    box.setIcon(iconOf(type));
    // A window that speaks its own language asks in it.
    const int language = TextLanguage::current() ? TextLanguage::current() : m_language;
    box.setWindowTitle(language ? titleIn(type, language) : messageTitle(type));
    // Texts may quote pages, servers and files: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // Every bit up to the highest button, MsgHelp: were that 8, the mask would be (8 << 1) - 1 =
    // 15. A request without any known button gets OK, so the box can be answered.
    constexpr int kAnyButton = (MsgHelp << 1) - 1;
    if (!(buttons & kAnyButton))
        buttons = MsgOk;
    // One map leads from the clicked button to the answer, the other from a MsgButton to its
    // widget, for the default and Escape buttons below.
    QHash<QAbstractButton *, MsgButton> chosen;
    QHash<MsgButton, QPushButton *> added;
    // Each button is one bit, so doubling walks through them from MsgYes to MsgHelp.
    for (int b = MsgYes; b <= MsgHelp; b <<= 1) {
        if (!(buttons & b))
            continue;
        QPushButton *button = box.addButton(language ? captionIn(MsgButton(b), language) : buttonCaption(MsgButton(b)),
                                              roleOf(MsgButton(b)));
        chosen.insert(button, MsgButton(b));
        added.insert(MsgButton(b), button);
    }
    // A default that is not among the buttons shown yields nullptr here and is left to Qt.
    if (QPushButton *d = added.value(defaultButton))
        box.setDefaultButton(d);
    // Escape answers like the most cautious button the box offers.
    for (MsgButton b : {MsgCancel, MsgNo, MsgAbort, MsgOk}) {
        // The first one offered wins: Yes, No and Cancel give Cancel, Yes and No give No. With
        // none of the four, Qt's own rule for Escape applies.
        if (QPushButton *e = added.value(b)) {
            box.setEscapeButton(e);
            break;
        }
    }
    QCheckBox *check = nullptr;
    // Needs both the caption and a place for the result; ask() passes neither.
    if (checkCaption && checked) {
        check = new QCheckBox(*checkCaption, &box);
        check->setChecked(*checked);
        box.setCheckBox(check);
    }
    box.exec();
    // Written back whichever button closed the box, so the caller must decide whether the tick
    // counts after a Cancel.
    if (check)
        *checked = check->isChecked();
    // MsgCancel also stands for a box that ended without a known button, even if Cancel was not
    // offered.
    return chosen.value(box.clickedButton(), MsgCancel);
}

} // namespace vt
