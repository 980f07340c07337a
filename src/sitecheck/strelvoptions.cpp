/*
 * Builds the tabbed options dialog from the tools it is given, and carries stored values into the
 * pages and back. The constructor collects one page pointer per tool, null where a tool has none,
 * and every later load or save walks that list. On showing, the pages are read again and a
 * snapshot of their values is taken; closing without OK compares the controls with it to decide
 * whether to ask. The popularity tab also holds the run's settings and the choice of engines file,
 * which other code can reach through the one dialog pointer kept here.
 */
#include "sitecheck/strelvoptions.h"

#include "common/globvars.h"
#include "common/messages.h"
#include "sitecheck/checkini.h"
#include "sitecheck/engineseditor.h"
#include "sitecheck/listeditor.h"
#include "ui/languagefollow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vt {

namespace {
// The constructor sets it and QPointer clears it when the dialog is destroyed, so
// SiteCheckerOptions() then answers null instead of a dangling pointer. A second dialog would take
// the place of the first.
QPointer<TfrmStrelvpOptions> g_options;
}

void ShowEveryTab(QTabWidget *Tabs)
{
    // Without scroll arrows the tabs ask for their whole width, and the
    // dialog, which holds tabs inside tabs, grows to it in every language.
    Tabs->setUsesScrollButtons(false);
    Tabs->setElideMode(Qt::ElideNone);
}

// Tab index, tool index and the index for Page() are the same number, so a tool without a page
// still gets a null entry and an empty widget as its tab.
TfrmStrelvpOptions::TfrmStrelvpOptions(const std::vector<TSiteTool> &Tools, QWidget *parent)
    : TfrmVTDialogfeld(parent)
{
    g_options = this;
    setObjectName(QStringLiteral("frmStrelvpOptions"));
    auto *layout = new QVBoxLayout(pnlMain);
    pcOptions = new QTabWidget(pnlMain);
    ShowEveryTab(pcOptions);
    layout->addWidget(pcOptions);
    for (size_t i = 0; i < Tools.size(); ++i) {
        IToolOptionsPage *page = Tools[i].CreateOptionsPage ? Tools[i].CreateOptionsPage(pcOptions) : nullptr;
        m_pages.push_back(page);
        QWidget *host = page ? page->Widget() : new QWidget(pcOptions);
        // The cast leaves m_engines null when the tool has no page or one of another type. The
        // extra panel is built all the same, so from four tools on CheckRootOnly() and
        // SearchMatches() have their controls.
        if (i == 3) { // the popularity checker's run options belong to the hub
            m_engines = dynamic_cast<TPopularityOptionsPage *>(page);
            host = popularityPanel(host);
        }
        pcOptions->addTab(host, QString());
    }
    btnAbbruch->setObjectName(QStringLiteral("btAbort"));
    resize(620, 480);
    FollowLanguage(this, [this] {
        setWindowTitle(m_st.text(QStringLiteral("OptionsCaption")));
        const char *tabs[5] = {"ActChecker", "ActValidator", "TabLoad", "ActPopul", "ActShrinker"};
        // Both limits count: fewer tools give fewer tabs, and a sixth tab would have no key in the
        // array.
        for (int i = 0; i < pcOptions->count() && i < 5; ++i)
            pcOptions->setTabText(i, m_st.text(QString::fromLatin1(tabs[i])));
        // Null with fewer than four tools, because popularityPanel() did not run then. The other
        // controls used in this block are made together with this box.
        if (ckbCheckRootOnly) {
            ckbCheckRootOnly->setText(m_st.text(QStringLiteral("ckbCheckRootOnly")));
            // The form made this label itself from the "-" placeholder in popularityPanel(), so no
            // member points to it and it is looked up through its field.
            if (auto *form = qobject_cast<QFormLayout *>(seMatches->parentWidget()->layout()))
                if (auto *label = qobject_cast<QLabel *>(form->labelForField(seMatches)))
                    label->setText(m_st.text(QStringLiteral("seMatches")));
            m_lbEngines->setText(m_st.text(QStringLiteral("edEngines")));
            btChange->setText(m_st.text(QStringLiteral("btChange")));
            btSave->setText(m_st.text(QStringLiteral("btSaveEngines")));
            m_populTabs->setTabText(0, m_st.text(QStringLiteral("tsPopulEngines")));
            m_populTabs->setTabText(1, m_st.text(QStringLiteral("tsPopulGeneral")));
        }
        btnAbbruch->setText(m_st.text(QStringLiteral("btAbort")));
    });
    LoadPages();
}

// Puts the engines page on the first inner tab and the run's settings on the second. Keep that
// order: the language callback titles the two by index 0 and 1.
QWidget *TfrmStrelvpOptions::popularityPanel(QWidget *EnginesPage)
{
    // The run's settings and the engines editor on two pages of their own:
    // together they hold more commands than there are letters.
    auto *page = new QWidget(pcOptions);
    m_populTabs = new QTabWidget(page);
    ShowEveryTab(m_populTabs);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_populTabs);
    auto *panel = new QWidget(m_populTabs);
    auto *form = new QFormLayout(panel);
    m_populTabs->addTab(EnginesPage, QString());
    m_populTabs->addTab(panel, QString());
    // Which engines file the run reads; like the two values below it starts
    // from its preset in every run of the program.
    edEngines = new QLineEdit(QStringLiteral("engines.cfg"), panel);
    edEngines->setObjectName(QStringLiteral("edEngines"));
    edEngines->setReadOnly(true);
    btChange = new QPushButton(panel);
    btChange->setObjectName(QStringLiteral("btChange"));
    btSave = new QPushButton(panel);
    btSave->setObjectName(QStringLiteral("btSaveEngines"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(edEngines, 1);
    fileRow->addWidget(btChange);
    fileRow->addWidget(btSave);
    m_lbEngines = new QLabel(panel);
    m_lbEngines->setBuddy(edEngines);
    form->addRow(m_lbEngines, fileRow);
    ckbCheckRootOnly = new QCheckBox(panel);
    ckbCheckRootOnly->setObjectName(QStringLiteral("ckbCheckRootOnly"));
    ckbCheckRootOnly->setChecked(true);
    seMatches = new QSpinBox(panel);
    seMatches->setObjectName(QStringLiteral("seMatches"));
    seMatches->setRange(1, 1000);
    // SearchMatches() answers the same 30 when the panel was not built, so change both together.
    seMatches->setValue(30);
    form->addRow(ckbCheckRootOnly);
    form->addRow(QStringLiteral("-"), seMatches);
    connect(btChange, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, m_st.text(QStringLiteral("EnginesLoadTitle")), EnginesFile(),
                                                          m_st.text(QStringLiteral("EnginesFilter")));
        if (!path.isEmpty())
            LoadEnginesFile(path);
    });
    connect(btSave, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, m_st.text(QStringLiteral("EnginesSaveTitle")), EnginesFile(),
                                                          m_st.text(QStringLiteral("EnginesFilter")));
        if (!path.isEmpty())
            SaveEnginesFile(path);
    });
    return page;
}

// Asks the editor and not the line edit, which starts with a bare file name without a folder.
QString TfrmStrelvpOptions::EnginesFile() const
{
    return m_engines ? m_engines->Editor->FileName : GlobaleVariablen.ProgrammPfad + QStringLiteral("engines.cfg");
}

void TfrmStrelvpOptions::LoadEnginesFile(const QString &Path)
{
    if (!m_engines)
        return;
    edEngines->setText(Path);
    // The name has to be set before LoadEngines(), which is given no path.
    m_engines->Editor->FileName = Path;
    m_engines->Editor->LoadEngines();
}

bool TfrmStrelvpOptions::SaveEnginesFile(const QString &Path)
{
    // Checked before anything is touched: if CheckNames() refuses, the shown path and the file on
    // disk stay as they were.
    if (!m_engines || !m_engines->Editor->CheckNames())
        return false;
    edEngines->setText(Path);
    QString error;
    if (!m_engines->Editor->Engines.SaveToFile(Path, true, &error)) {
        TellSettingsFailure(error);
        return false;
    }
    return true;
}

TfrmStrelvpOptions *SiteCheckerOptions()
{
    return g_options;
}

IToolOptionsPage *TfrmStrelvpOptions::Page(int Index) const
{
    // Null stands both for an index out of range and for a tool without a page, so callers need
    // one test for the two cases.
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
    // SaveOptions() stands to the left of && so that it runs even after an earlier page failed. If
    // the first page answers false and the second true, the second is still asked to save and the
    // result stays false.
    for (IToolOptionsPage *page : m_pages)
        if (page)
            ok = page->SaveOptions() && ok;
    return ok;
}

// Loading comes first and the snapshot last, so that values a page sets while it is being shown
// are not taken for the user's changes.
void TfrmStrelvpOptions::showEvent(QShowEvent *event)
{
    LoadPages();
    TfrmVTDialogfeld::showEvent(event);
    m_shown = Values();
}

// What the user can change on the pages: fields, boxes, choices and lists.
// The engines count as their file text (their fields show one at a time).
QHash<const QWidget *, QString> TfrmStrelvpOptions::Values() const
{
    QHash<const QWidget *, QString> values;
    const QWidget *engines = m_engines ? m_engines->Editor : nullptr;
    // The null key cannot clash with a control, since findChildren() returns real widgets.
    if (engines)
        values.insert(nullptr, QString::fromUtf8(m_engines->Editor->Engines.SaveToText(true)));
    for (const QWidget *w : pcOptions->findChildren<QWidget *>()) {
        // Moving to another engine changes these fields without any edit, which would look like a
        // change.
        if (engines && engines->isAncestorOf(w))
            continue;
        // A spin box turns up twice, as itself and as its inner line edit. Both give the same text
        // in the snapshot and in the later comparison, so this does no harm.
        if (auto *edit = qobject_cast<const QLineEdit *>(w); edit && !edit->isReadOnly())
            values.insert(w, edit->text());
        else if (auto *box = qobject_cast<const QAbstractButton *>(w);
                 box && box->isCheckable() && !box->testAttribute(Qt::WA_TransparentForMouseEvents))
            values.insert(w, QString::number(box->isChecked()));
        else if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
            values.insert(w, spin->text());
        else if (auto *combo = qobject_cast<const QComboBox *>(w))
            values.insert(w, combo->currentText());
        else if (auto *list = qobject_cast<const TListEditor *>(w))
            values.insert(w, list->Items().join(QLatin1Char('\n')));
    }
    return values;
}

void TfrmStrelvpOptions::accept()
{
    // Declared outside the block, which ends the life of the failure collector before the dialog
    // closes.
    bool saved = false;
    {
        const TCheckIniFailures failures; // each page tells its failure; the store's once
        saved = SavePages();
    }
    // What could not be stored stays in the dialog, to try again or abort.
    if (saved)
        TfrmVTDialogfeld::accept();
}

void TfrmStrelvpOptions::reject()
{
    // Unchanged values skip the question and go the way of a discard. Keep runs accept(), which
    // leaves the dialog open when storing fails; an answer that is neither Keep nor Discard does
    // nothing, so the user is back in the dialog.
    const TypedValuesChoice choice = Values() == m_shown
                                         ? TypedValuesChoice::Discard
                                         : askAboutTypedValues(m_st.text(QStringLiteral("OptionsKeepQuestion")));
    if (choice == TypedValuesChoice::Keep) {
        accept();
    } else if (choice == TypedValuesChoice::Discard) {
        // Reads the stored values back, so that the pages do not hold the discarded input while
        // the dialog is hidden.
        LoadPages();
        TfrmVTDialogfeld::reject();
    }
}

} // namespace vt
