#include "sitecheck/strelvoptions.h"

#include "common/messages.h"
#include "ui/languagefollow.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vt {

TfrmStrelvpOptions::TfrmStrelvpOptions(const std::vector<TSiteTool> &Tools, QWidget *parent)
    : TfrmVTDialogfeld(parent)
{
    setObjectName(QStringLiteral("frmStrelvpOptions"));
    auto *layout = new QVBoxLayout(pnlMain);
    pcOptions = new QTabWidget(pnlMain);
    layout->addWidget(pcOptions);
    QList<QLabel *> notes;
    for (size_t i = 0; i < Tools.size(); ++i) {
        IToolOptionsPage *page = Tools[i].CreateOptionsPage ? Tools[i].CreateOptionsPage(pcOptions) : nullptr;
        m_pages.push_back(page);
        QWidget *host = nullptr;
        if (page) {
            host = page->Widget();
        } else {
            auto *note = new QLabel(pcOptions);
            note->setAlignment(Qt::AlignCenter);
            note->setWordWrap(true);
            notes << note;
            host = note;
        }
        if (i == 3) { // the popularity checker's run options belong to the hub
            auto *panel = new QWidget(pcOptions);
            auto *form = new QFormLayout(panel);
            ckbCheckRootOnly = new QCheckBox(panel);
            ckbCheckRootOnly->setObjectName(QStringLiteral("ckbCheckRootOnly"));
            ckbCheckRootOnly->setChecked(true);
            seMatches = new QSpinBox(panel);
            seMatches->setRange(1, 1000);
            seMatches->setValue(30);
            form->addRow(host);
            form->addRow(ckbCheckRootOnly);
            form->addRow(QStringLiteral("-"), seMatches);
            host = panel;
        }
        pcOptions->addTab(host, QString());
    }
    btnAbbruch->setObjectName(QStringLiteral("btAbort"));
    resize(620, 480);
    FollowLanguage(this, [this, notes, Tools] {
        setWindowTitle(m_st.text(QStringLiteral("OptionsCaption")));
        const char *tabs[5] = {"ActChecker", "ActValidator", "TabLoad", "ActPopul", "ActShrinker"};
        for (int i = 0; i < pcOptions->count() && i < 5; ++i)
            pcOptions->setTabText(i, m_st.text(QString::fromLatin1(tabs[i])));
        for (QLabel *note : notes)
            note->setText(m_st.text(QStringLiteral("OptionsNotBuilt")));
        if (ckbCheckRootOnly) {
            ckbCheckRootOnly->setText(m_st.text(QStringLiteral("ckbCheckRootOnly")));
            if (auto *form = qobject_cast<QFormLayout *>(seMatches->parentWidget()->layout()))
                if (auto *label = qobject_cast<QLabel *>(form->labelForField(seMatches)))
                    label->setText(m_st.text(QStringLiteral("seMatches")));
        }
        btnAbbruch->setText(m_st.text(QStringLiteral("btAbort")));
    });
    LoadPages();
}

IToolOptionsPage *TfrmStrelvpOptions::Page(int Index) const
{
    return Index >= 0 && Index < int(m_pages.size()) ? m_pages[Index] : nullptr;
}

bool TfrmStrelvpOptions::CheckRootOnly() const
{
    return ckbCheckRootOnly && ckbCheckRootOnly->isChecked();
}

int TfrmStrelvpOptions::SearchMatches() const
{
    return seMatches ? seMatches->value() : 30;
}

void TfrmStrelvpOptions::LoadPages()
{
    for (IToolOptionsPage *page : m_pages)
        if (page)
            page->LoadOptions();
}

bool TfrmStrelvpOptions::SavePages()
{
    bool ok = true;
    for (IToolOptionsPage *page : m_pages)
        if (page)
            ok = page->SaveOptions() && ok;
    return ok;
}

void TfrmStrelvpOptions::showEvent(QShowEvent *event)
{
    LoadPages();
    TfrmVTDialogfeld::showEvent(event);
}

void TfrmStrelvpOptions::accept()
{
    if (!SavePages())
        showError(m_st.text(QStringLiteral("OptionsSaveError")));
    TfrmVTDialogfeld::accept();
}

void TfrmStrelvpOptions::reject()
{
    LoadPages();
    TfrmVTDialogfeld::reject();
}

} // namespace vt
