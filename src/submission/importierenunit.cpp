/*
 * Holds two small dialogs for importing meta tags: one asks for the source, the other for a URL.
 * The source dialog reads its last choice when it is made and writes it back when it is destroyed,
 * with the place of a radio button in Items as the stored number. AskForURL runs the URL dialog,
 * turns a cancelled or blank entry into an empty string and puts an accepted one into the history.
 */
#include "submission/importierenunit.h"

#include "common/globvars.h"
#include "submission/engine/metatagimport.h"
#include "ui/histeditunit.h"
#include "ui/languagefollow.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vt {

namespace {

// The file name is joined on as it stands, so ProgrammPfad has to end in a separator.
QString choiceFile()
{
    return GlobaleVariablen.ProgrammPfad + QStringLiteral("imppos.ini");
}

} // namespace

tfrmmetatagsimportieren::tfrmmetatagsimportieren(QWidget *parent)
    : TfrmVTDialogfeld(parent)
{
    setObjectName(QStringLiteral("frmMetaTagsImportieren"));
    SetHelpContext(29);
    resize(320, 240);
    rdGrpAuswahl = new QGroupBox(pnlMain);
    rdGrpAuswahl->setObjectName(QStringLiteral("rdGrpAuswahl"));
    auto *radios = new QVBoxLayout(rdGrpAuswahl);
    // The loop variable is a reference, so the new buttons land in Items itself. Their order is
    // the meaning of the index; moving one would change what a stored choice stands for.
    for (auto &item : Items) {
        item = new QRadioButton(rdGrpAuswahl);
        radios->addWidget(item);
    }
    auto *layout = new QVBoxLayout(pnlMain);
    layout->addWidget(rdGrpAuswahl);
    SetItemIndex(ReadImportSourceChoice(choiceFile()));
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

// Saves the choice however the dialog was closed, Cancel included; with no button checked that is
// -1.
tfrmmetatagsimportieren::~tfrmmetatagsimportieren()
{
    WriteImportSourceChoice(choiceFile(), ItemIndex());
}

int tfrmmetatagsimportieren::ItemIndex() const
{
    for (int i = 0; i < int(Items.size()); ++i)
        if (Items[i]->isChecked())
            return i;
    return -1;
}

// An index outside 0 to 3 is ignored and leaves the buttons as they are, so an unusable stored
// choice checks nothing.
void tfrmmetatagsimportieren::SetItemIndex(int index)
{
    if (index >= 0 && index < int(Items.size()))
        Items[index]->setChecked(true);
}

void tfrmmetatagsimportieren::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    SetWndDescription(m_st.text(QStringLiteral("ST_1")));
    rdGrpAuswahl->setTitle(m_st.text(QStringLiteral("rdGrpAuswahl")));
    for (int i = 0; i < int(Items.size()); ++i)
        Items[i]->setText(m_st.text(QStringLiteral("Auswahl%1").arg(i)));
}

tfrmopenurldlg::tfrmopenurldlg(const QString &section, QWidget *parent)
    : TfrmVTDialogfeld(parent)
{
    setObjectName(QStringLiteral("frmOpenURLDlg"));
    SetHelpContext(3060);
    resize(420, 150);
    auto *label = new QLabel(pnlMain);
    label->setObjectName(QStringLiteral("Label1"));
    HistoryEdit1 = new THistoryEdit(pnlMain);
    HistoryEdit1->setObjectName(QStringLiteral("HistoryEdit1"));
    HistoryEdit1->ConfigureHistory(section);
    QPalette p = HistoryEdit1->palette();
    p.setColor(QPalette::Base, QColor(213, 211, 211));
    p.setColor(QPalette::Text, Qt::black);
    HistoryEdit1->setPalette(p);
    label->setBuddy(HistoryEdit1);
    auto *layout = new QVBoxLayout(pnlMain);
    layout->addWidget(label);
    layout->addWidget(HistoryEdit1);
    layout->addStretch(1);
    btnOK->setDefault(true);
    connect(HistoryEdit1, &QLineEdit::textChanged, this, &tfrmopenurldlg::UpdateOk);
    // Enter closes the dialog even while OK is greyed out: the caller then
    // gets the empty text. Enter that closes the history list only closes it.
    connect(HistoryEdit1, &QLineEdit::returnPressed, this, [this] {
        if (!HistoryEdit1->DropDownShown())
            accept();
    });
    // No textChanged has come yet for the text the field starts with, so the button's state is set
    // once by hand.
    UpdateOk();
    // The label is no member, so the lambda carries it along; the other texts are set by
    // ApplyLanguage.
    FollowLanguage(this, [this, label] {
        label->setText(m_st.text(QStringLiteral("UrlLabel")));
        ApplyLanguage();
    });
}

void tfrmopenurldlg::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("UrlCaption")));
    SetWndDescription(m_st.text(QStringLiteral("UrlST_1")));
    HistoryEdit1->SetLanguage(LanguageDispatcher::instance().activeLanguage());
}

void tfrmopenurldlg::UpdateOk()
{
    btnOK->setEnabled(!HistoryEdit1->text().trimmed().isEmpty());
}

QString AskForURL(const QString &Section, QWidget *parent)
{
    tfrmopenurldlg dialog(Section, parent);
    // Enter can accept the dialog while OK is greyed out, so blank text is tested again here.
    // Otherwise a line of spaces would get into the history.
    if (dialog.exec() != QDialog::Accepted || dialog.HistoryEdit1->text().trimmed().isEmpty())
        return {};
    dialog.HistoryEdit1->AddToHistory(dialog.HistoryEdit1->text());
    // The text is returned as typed: blanks around the URL are left for the caller to deal with.
    return dialog.HistoryEdit1->text();
}

} // namespace vt
