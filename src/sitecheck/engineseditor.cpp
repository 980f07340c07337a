/*
 * Edits the entries of an engines list in memory: a tab bar picks one entry and the fields below
 * show it. The index of a tab is also the index of its entry in Engines.Items, so both must grow
 * and shrink together. A change in a field is written at once into the entry that current()
 * returns, unless m_filling says that code, not the user, is changing the widgets. LoadEngines
 * reads the list and keeps its saved form in m_shown, which reject() compares to find changes. The
 * dialog itself writes no file; the options page at the end does, after CheckNames has passed.
 */
#include "sitecheck/engineseditor.h"

#include "common/globvars.h"
#include "common/messages.h"
#include "sitecheck/checkini.h"
#include "ui/helptopic.h"
#include "ui/languagefollow.h"
#include "ui/leaveasking.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vt {

namespace {
constexpr int kHelpContext = 3110;
}

// The widgets must exist and be connected before LoadEngines runs at the end, because loading
// fills the fields and sets the state of the buttons.
TfrmEngines::TfrmEngines(bool Docked, QWidget *parent) : QDialog(parent), m_docked(Docked)
{
    setObjectName(QStringLiteral("TfrmEngines"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    pcEngines = new QTabBar(this);
    pcEngines->setObjectName(QStringLiteral("pcEngines"));
    pcEngines->setExpanding(false);
    bar->addWidget(pcEngines, 1);
    // Going through the addresses of the members lets one loop create the buttons; the order here
    // is their order on screen, not that of their declaration.
    for (QToolButton **b : {&sbAdd, &sbDel, &sbPrev, &sbNext}) {
        *b = new QToolButton(this);
        bar->addWidget(*b);
    }
    layout->addLayout(bar);
    pnMiddle = new QWidget(this);
    auto *form = new QFormLayout(pnMiddle);
    // The label is created without text: applyLanguage later finds it through its field and gives
    // it the text of the current language.
    auto addField = [this, form](QWidget *field) {
        auto *label = new QLabel(pnMiddle);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    // Each assignment stores the new edit in its member and passes the same pointer on as the
    // row's field.
    for (QLineEdit **e : {&edPageName, &edURL, &edURLNext, &edTitleStart, &edMatchesStart, &edMatchesEnd})
        addField(*e = new QLineEdit(pnMiddle));
    meParams = new QPlainTextEdit(pnMiddle);
    meParams->setMaximumHeight(70);
    addField(meParams);
    addField(edParamMark = new QLineEdit(pnMiddle));
    sePerPage = new QSpinBox(pnMiddle);
    // An entry with a number outside this range, say 500, is shown as 100 but keeps its 500 until
    // the user changes the box.
    sePerPage->setRange(1, 100);
    addField(sePerPage);
    addField(edNextPage = new QLineEdit(pnMiddle));
    ckbReset = new QCheckBox(pnMiddle);
    ckbActive = new QCheckBox(pnMiddle);
    form->addRow(ckbReset);
    form->addRow(ckbActive);
    ckbActive->setVisible(m_docked);
    layout->addWidget(pnMiddle, 1);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Abort | QDialogButtonBox::Help, this);
    buttons->setVisible(!m_docked);
    layout->addWidget(buttons);

    connect(pcEngines, &QTabBar::currentChanged, this, &TfrmEngines::pcEnginesChange);
    // The entry is added before its tab, since the first tab of an empty bar becomes current at
    // once and its signal already looks the entry up. The closing pcEnginesChange covers the case
    // where setCurrentIndex changes nothing and so sends no signal.
    connect(sbAdd, &QToolButton::clicked, this, [this] {
        Engines.Add();
        pcEngines->addTab(Engines.Items.back().Text);
        pcEngines->setCurrentIndex(pcEngines->count() - 1);
        pcEnginesChange();
        edPageName->setFocus();
        edPageName->selectAll();
    });
    connect(sbDel, &QToolButton::clicked, this, [this] {
        const int index = pcEngines->currentIndex();
        if (index < 0
            || askUser(MsgType::Confirmation, m_st.text(QStringLiteral("IDS_7")), MsgYes | MsgNo, MsgNo) != MsgYes)
            return;
        Engines.Items.erase(Engines.Items.begin() + index);
        // Removing the current tab makes the bar choose another and send currentChanged. That
        // signal is held back, and the fields are filled once afterwards. With tabs A, B, C and B
        // deleted, C moves to index 1 in both the bar and the list.
        m_filling = true;
        pcEngines->removeTab(index);
        m_filling = false;
        pcEnginesChange();
    });
    connect(sbNext, &QToolButton::clicked, this, [this] { pcEngines->setCurrentIndex(pcEngines->currentIndex() + 1); });
    connect(sbPrev, &QToolButton::clicked, this, [this] { pcEngines->setCurrentIndex(pcEngines->currentIndex() - 1); });
    // The entry is looked up when the signal arrives, not when it is connected, so one connection
    // serves whichever tab is current and no pointer outlives a change of the list.
    auto text = [this](QLineEdit *edit, QString TEngineInfo::*field) {
        connect(edit, &QLineEdit::textChanged, this, [this, field](const QString &value) {
            if (TEngineInfo *e = current(); e && !m_filling)
                e->*field = value;
        });
    };
    text(edURL, &TEngineInfo::URL);
    text(edURLNext, &TEngineInfo::URLNext);
    text(edTitleStart, &TEngineInfo::TitleBegin);
    text(edMatchesStart, &TEngineInfo::MatchesStart);
    text(edMatchesEnd, &TEngineInfo::MatchesEnd);
    text(edParamMark, &TEngineInfo::ParamMark);
    // Connected apart from the other edits because the name is also the title of the tab.
    connect(edPageName, &QLineEdit::textChanged, this, [this](const QString &value) {
        if (TEngineInfo *e = current(); e && !m_filling) {
            e->Text = value;
            pcEngines->setTabText(pcEngines->currentIndex(), value);
        }
    });
    connect(meParams, &QPlainTextEdit::textChanged, this, [this] {
        if (TEngineInfo *e = current(); e && !m_filling) {
            // Empty lines are parameters too; only the end of the last line is none.
            const QString text = meParams->toPlainText();
            e->Params = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
            // For example, "a", an empty line, "b" and a final line break split into four strings;
            // the last is dropped and three parameters remain. Splitting an empty text would give
            // one empty parameter, hence the separate case above.
            if (e->Params.size() > 1 && e->Params.last().isEmpty())
                e->Params.removeLast();
        }
    });
    connect(sePerPage, &QSpinBox::valueChanged, this, [this](int v) {
        if (TEngineInfo *e = current(); e && !m_filling)
            e->ResultsPerPage = v;
    });
    // Read when editing ends, not at each key, so that a half-typed number raises no message. The
    // text is parsed and written in the user's locale; values from 0 to 1000 are taken, and
    // anything else brings back the stored number.
    connect(edNextPage, &QLineEdit::editingFinished, this, [this] {
        TEngineInfo *e = current();
        if (!e || m_filling)
            return;
        bool ok = false;
        const double v = QLocale().toDouble(edNextPage->text(), &ok);
        if (ok && v >= 0 && v <= 1000) {
            e->StartNextMatches = v;
        } else {
            showError(m_st.text(QStringLiteral("NotANumber")).arg(edNextPage->text()));
            edNextPage->setText(QLocale().toString(e->StartNextMatches, 'g', 6));
        }
    });
    connect(ckbReset, &QCheckBox::toggled, this, [this](bool on) {
        if (TEngineInfo *e = current(); e && !m_filling)
            e->ResetCounter = on;
    });
    // The bold blue look is set even while the fields are being filled, so that it follows the
    // entry shown; just the write into the entry depends on m_filling.
    connect(ckbActive, &QCheckBox::toggled, this, [this](bool on) {
        QFont f = ckbActive->font();
        f.setBold(on);
        ckbActive->setFont(f);
        ckbActive->setStyleSheet(on ? QStringLiteral("color: blue") : QString());
        if (TEngineInfo *e = current(); e && !m_filling)
            e->Selected = on;
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (CheckNames())
            accept();
    });
    // The slot is virtual, so the button ends in this class's reject() and its question about
    // changed engines.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { ShowHelpTopic(kHelpContext); });
    FileName = GlobaleVariablen.ProgrammPfad + QStringLiteral("engines.cfg");
    FollowLanguage(this, [this] { applyLanguage(); });
    LoadEngines();
    resize(560, 460);
}

// The text ids equal the member names. A tooltip is looked up under the id with "Hint" added, such
// as "edURLHint", and is cleared when the table has none.
void TfrmEngines::applyLanguage()
{
    auto t = [this](const char *id) { return m_st.text(QString::fromLatin1(id)); };
    setWindowTitle(t("Caption"));
    auto *form = static_cast<QFormLayout *>(pnMiddle->layout());
    const std::pair<QWidget *, const char *> rows[] = {
        {edPageName, "edPageName"}, {edURL, "edURL"}, {edURLNext, "edURLNext"}, {edTitleStart, "edTitleStart"},
        {edMatchesStart, "edMatchesStart"}, {edMatchesEnd, "edMatchesEnd"}, {meParams, "meParams"},
        {edParamMark, "edParamMark"}, {sePerPage, "sePerPage"}, {edNextPage, "edNextPage"}};
    for (const auto &[field, id] : rows) {
        if (auto *label = qobject_cast<QLabel *>(form->labelForField(field)))
            label->setText(t(id));
        const QString hint = QString::fromLatin1(id) + QStringLiteral("Hint");
        field->setToolTip(m_st.contains(hint) ? m_st.text(hint) : QString());
    }
    buttons->button(QDialogButtonBox::Ok)->setText(t("btnOK"));
    buttons->button(QDialogButtonBox::Abort)->setText(t("btnAbort"));
    buttons->button(QDialogButtonBox::Help)->setText(t("btnHelp"));
    ckbReset->setText(t("ckbReset"));
    ckbActive->setText(t("ckbActive"));
    sbAdd->setText(t("sbAdd"));
    sbDel->setText(t("sbDel"));
    sbNext->setText(t("sbNext"));
    sbPrev->setText(t("sbPrev"));
}

// Null when no tab is current or the tab has no entry. The pointer leads into Engines.Items, so
// fetch it again after entries were added or removed.
TEngineInfo *TfrmEngines::current()
{
    const int i = pcEngines->currentIndex();
    return i >= 0 && i < Engines.Count() ? &Engines.Items[i] : nullptr;
}

void TfrmEngines::LoadEngines()
{
    if (FileName.isEmpty()) {
        UpdateButtons();
        return;
    }
    // Reading into a separate list keeps a half-read result out of Engines; after a failed read
    // the editor shows no engines instead of the former ones.
    TEngines read;
    if (read.LoadFromFile(FileName))
        Engines = std::move(read);
    else
        Engines.Items.clear();
    // Removing and adding tabs can change the current one several times while tabs and entries do
    // not match yet, so the signals are ignored until both are complete.
    m_filling = true;
    while (pcEngines->count() > 0)
        pcEngines->removeTab(0);
    for (const TEngineInfo &e : Engines.Items)
        pcEngines->addTab(e.Text);
    m_filling = false;
    pcEngines->setCurrentIndex(Engines.Count() > 0 ? 0 : -1);
    // Called directly because the first tab is usually current already, and setCurrentIndex then
    // sends no signal.
    pcEnginesChange();
    // The state is kept as the text that would be saved, so a change that is undone again counts
    // as no change.
    m_shown = Engines.SaveToText(true);
}

// Docked, Escape belongs to the options dialog around the page.
void TfrmEngines::keyPressEvent(QKeyEvent *event)
{
    // QDialog would answer the key with reject() and hide the embedded editor.
    if (m_docked && event->matches(QKeySequence::Cancel))
        event->ignore();
    else
        QDialog::keyPressEvent(event);
}

// Unchanged engines leave without a question. If the user keeps the changes but CheckNames refuses
// them, neither branch runs and the dialog stays open for correction; the same holds for any
// answer other than Keep or Discard.
void TfrmEngines::reject()
{
    const TypedValuesChoice choice = Engines.SaveToText(true) == m_shown
                                         ? TypedValuesChoice::Discard
                                         : askAboutTypedValues(m_st.text(QStringLiteral("KeepQuestion")));
    if (choice == TypedValuesChoice::Keep && CheckNames())
        accept();
    else if (choice == TypedValuesChoice::Discard)
        QDialog::reject();
    ReturnFocusToOpener(this);
}

void TfrmEngines::pcEnginesChange()
{
    if (m_filling)
        return;
    UpdateButtons();
    pnMiddle->setVisible(current() != nullptr);
    if (current())
        ShowEngine(pcEngines->currentIndex());
}

// Index should be that of the current tab, because later edits go to current() whatever is shown
// here.
void TfrmEngines::ShowEngine(int Index)
{
    if (Index < 0 || Index >= Engines.Count())
        return;
    const TEngineInfo &e = Engines.Items[Index];
    // Without the flag, merely looking at an entry could alter it: a page size of 500 would come
    // back as 100, and the parameters "a" and "" would come back as "a" alone.
    m_filling = true;
    edPageName->setText(e.Text);
    edURL->setText(e.URL);
    edURLNext->setText(e.URLNext);
    edTitleStart->setText(e.TitleBegin);
    edMatchesStart->setText(e.MatchesStart);
    edMatchesEnd->setText(e.MatchesEnd);
    meParams->setPlainText(e.Params.join(QLatin1Char('\n')));
    edParamMark->setText(e.ParamMark);
    sePerPage->setValue(e.ResultsPerPage);
    edNextPage->setText(QLocale().toString(e.StartNextMatches, 'g', 6));
    ckbReset->setChecked(e.ResetCounter);
    ckbActive->setChecked(e.Selected);
    m_filling = false;
}

// With three tabs, the first allows next, the second both directions and the third previous. An
// empty bar has index -1, which turns all three buttons off.
void TfrmEngines::UpdateButtons()
{
    const int i = pcEngines->currentIndex();
    sbDel->setEnabled(pcEngines->count() > 0);
    sbNext->setEnabled(i >= 0 && i < pcEngines->count() - 1);
    sbPrev->setEnabled(i > 0);
}

// Checks the whole list, not just the tab shown, and stops at the first bad name with a message. A
// single empty name passes; two count as duplicates.
bool TfrmEngines::CheckNames()
{
    // The name is the engines file's section name: these would end or split it.
    static const QRegularExpression unfit(QStringLiteral("[\\[\\]=\\r\\n]"));
    for (const TEngineInfo &e : Engines.Items)
        if (e.Text.contains(unfit)) {
            // The name may hold line breaks, which simplified() turns into spaces for the message.
            showError(m_st.text(QStringLiteral("BadName")).arg(e.Text.simplified()));
            return false;
        }
    // Comparing each name with the earlier ones meets every pair once. For "A", "B", "a" the match
    // is found at i = 2, j = 0.
    for (int i = 0; i < Engines.Count(); ++i)
        for (int j = 0; j < i; ++j)
            if (Engines.Items[i].Text.compare(Engines.Items[j].Text, Qt::CaseInsensitive) == 0) {
                showError(m_st.text(QStringLiteral("IDS_8")) + QStringLiteral(" \"") + Engines.Items[i].Text.toUpper()
                          + QStringLiteral("\"!"));
                return false;
            }
    return true;
}

TPopularityOptionsPage::TPopularityOptionsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TPopularityOptionsPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Editor = new TfrmEngines(true, this);
    // A QDialog is a window of its own even with a parent; this flag makes it an ordinary child
    // that the layout can hold.
    Editor->setWindowFlags(Qt::Widget);
    layout->addWidget(Editor, 1);
    LoadOptions();
}

void TPopularityOptionsPage::LoadOptions()
{
    Editor->LoadEngines();
}

// A false result means nothing was saved because of a bad name, or that writing failed; the user
// has been told in either case.
bool TPopularityOptionsPage::SaveOptions()
{
    if (!Editor->CheckNames())
        return false;
    QString error;
    if (!Editor->Engines.SaveToFile(Editor->FileName, true, &error)) {
        TellSettingsFailure(error);
        return false;
    }
    return true;
}

} // namespace vt
