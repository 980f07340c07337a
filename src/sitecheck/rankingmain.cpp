/*
 * Lets the user edit a mission of domains, keywords, engines and options, runs it as search
 * queries and reports where the domains turn up. Edits flow from the widgets into Mission and end
 * in UpdateControls(true), which marks it modified and sets the buttons. ShowMission goes the
 * other way, with m_showing set so that filling the widgets does not count as editing. Run turns
 * the lists into jobs and passes the results to report. Leaving goes through reject, which asks
 * about unsaved changes, and done, which stores the settings.
 */
#include "sitecheck/rankingmain.h"

#include "common/dataroot.h"
#include "common/globvars.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "common/regularfile.h"
#include "common/urlopener.h"
#include "sitecheck/engine/queryrun.h"
#include "sitecheck/engineseditor.h"
#include "sitecheck/headingwidths.h"
#include "sitecheck/rankprogress.h"
#include "ui/languagefollow.h"
#include "ui/leaveasking.h"
#include "ui/tabkeys.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vt {

namespace {

const QString Main = QStringLiteral("MAIN");

// Limits both recent lists, when they are read from the ini file as well as when an entry is
// added.
constexpr int RecentCount = 8;

QStringList listTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList nonBlankLines(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            out << line;
    return out;
}

// The keyword box's lines as keywords: a tab pasted into a line is a blank,
// never part of what is asked, stored or reported.
QStringList keywordLines(const QString &text)
{
    QString plain = text;
    plain.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return plain.split(QLatin1Char('\n'));
}

// A dialog of the analyzer that holds what the user changed: Escape, Cancel
// and the title bar ask whether to keep the changes, to drop them or to stay.
class KeepAskingDialog : public QDialog
{
public:
    KeepAskingDialog(QWidget *parent, QString question, std::function<bool()> changed)
        : QDialog(parent), m_question(std::move(question)), m_changed(std::move(changed))
    {
    }

    // The change test runs at the moment of leaving, so it compares what is in the widgets then.
    // Accepting the dialog does not come through here and asks nothing.
    void reject() override { LeaveAskingAboutChanges(this, m_changed(), m_question); }

private:
    QString m_question;
    std::function<bool()> m_changed;
};

// Return or Enter on an item of a list moves it, as a double click does; the
// dialog's default button never takes the key from the list.
class MoveOnReturn : public QObject
{
public:
    // The filter is a child of its list and is deleted with it, so callers can create it without
    // keeping the pointer.
    MoveOnReturn(QListWidget *list, std::function<void()> move)
        : QObject(list), m_list(list), m_move(std::move(move))
    {
        list->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_list || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the number pad carries the keypad modifier, which is masked out here. With
        // Ctrl, Shift or Alt the key goes on to the list as usual, and so it does when there is no
        // current item.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !m_list->currentItem())
            return false;
        // In a list with extended selection the current item need not be selected. The move works
        // on the selected items, so without this the key could do nothing.
        if (m_list->selectedItems().isEmpty())
            m_list->currentItem()->setSelected(true);
        m_move();
        // Returning true ends the handling of the key here, so it cannot reach the default button
        // and close the dialog.
        return true;
    }

private:
    QListWidget *m_list;
    std::function<void()> m_move;
};

void pushRecent(QStringList &list, const QString &item)
{
    // An entry that is already there moves to the front and is not listed twice, whatever its
    // case. A new one added to 8 entries makes 9, and the oldest at the end is dropped.
    list.removeIf([&](const QString &s) { return s.compare(item, Qt::CaseInsensitive) == 0; });
    list.prepend(item);
    while (list.size() > RecentCount)
        list.removeLast();
}

} // namespace

tfrmrankingmain::tfrmrankingmain(QWidget *parent) : QDialog(parent), TfrmVT(this)
{
    setObjectName(QStringLiteral("tfrmrankingmain"));
    setMinimumSize(450, 400);
    // The order counts: the settings are written into widgets, so those must exist, and the empty
    // mission is shown before a file from the command line can replace it. UpdateControls(false)
    // marks the fresh mission as unmodified.
    buildWindow();
    loadSettings();
    SetMissionFile({});
    ShowMission();
    UpdateControls(false);
    const QStringList args = StripDataRootArguments(QCoreApplication::arguments());
    // The first argument left after the data root ones is opened only when it names an existing
    // file ending in .raf, in any case.
    if (args.size() > 1 && QFileInfo(args[1]).isFile() && args[1].endsWith(QLatin1String(".raf"), Qt::CaseInsensitive))
        OpenMission(args[1]);
    FollowLanguage(this, [this] { applyLanguage(); });
}

tfrmrankingmain::~tfrmrankingmain()
{
    // A window that was closed through done has stored its settings already. This covers one that
    // is destroyed without being closed.
    if (!m_settingsStored)
        storeSettings();
}

QString tfrmrankingmain::settingsPath() const
{
    return GlobaleVariablen.ProgrammPfad + QStringLiteral("rank.ini");
}

void tfrmrankingmain::buildWindow()
{
    auto *outer = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    outer->setMenuBar(menu);
    m_file = menu->addMenu(QString());
    m_new = m_file->addAction(QString(), this, [this] {
        // False means that the user cancelled or that saving failed. In both cases the current
        // mission stays as it is.
        if (!AskSaveMission())
            return;
        Mission = TRankerMission();
        ShowMission();
        UpdateControls(false);
        // With no file name the next Save asks for one, so the new mission cannot overwrite the
        // file of the one before.
        SetMissionFile({});
    });
    m_new->setShortcut(QKeySequence::New);
    m_open = m_file->addAction(QString(), this, [this] {
        if (!AskSaveMission())
            return;
        const QString name = choose(OpenMissionFile);
        if (!name.isEmpty())
            OpenMission(name);
    });
    m_open->setShortcut(QKeySequence::Open);
    mnReopen = m_file->addMenu(QString());
    m_save = m_file->addAction(QString(), this, [this] { SaveMission(); });
    m_save->setShortcut(QKeySequence::Save);
    m_saveAs = m_file->addAction(QString(), this, [this] {
        const QString name = choose(SaveMissionFile);
        if (name.isEmpty())
            return;
        // SaveMission writes to MissionFile, so the new name is set first. If writing fails the
        // old name returns, and title and later saves refer to the old file again.
        const QString old = MissionFile;
        SetMissionFile(name);
        if (!SaveMission())
            SetMissionFile(old);
    });
    m_file->addSeparator();
    m_exit = m_file->addAction(QString(), this, &QDialog::close);
    m_tools = menu->addMenu(QString());
    m_engines = m_tools->addAction(QString(), this, [this] {
        TfrmEngines editor(false, this);
        editor.FileName = EngineFileName;
        editor.LoadEngines();
        if (editor.exec() != QDialog::Accepted)
            return;
        // The popularity checker's "Active" flags live in the same file: keep them.
        QString error;
        if (!editor.Engines.SaveToFile(EngineFileName, true, &error))
            showError(EngineFileName + QStringLiteral(": ") + error);
        // The engines are read back from the file, so the list in memory and the field match what
        // is on disk.
        SetEngineFile(EngineFileName);
    });
    m_engines->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_options = m_tools->addAction(QString(), this, &tfrmrankingmain::ShowOptions);
    m_options->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F11));
    m_new->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    m_open->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    m_save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_saveAs->setIcon(style()->standardIcon(QStyle::SP_DriveFDIcon));
    m_engines->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->addActions({m_new, m_open, m_save, m_saveAs});
    ToolBar1->addSeparator();
    ToolBar1->addAction(m_engines);
    outer->addWidget(ToolBar1);

    spPanels = new QSplitter(Qt::Horizontal, this);
    spPanels->setObjectName(QStringLiteral("spPanels"));
    spPanels->setChildrenCollapsible(false);
    auto *domainBox = new QGroupBox(this);
    domainBox->setObjectName(QStringLiteral("gbDomain"));
    auto *domainLayout = new QVBoxLayout(domainBox);
    // All five labels are made up front because they are laid out in different boxes. Their index
    // is fixed: applyLanguage gives them their texts by the same order.
    for (QLabel *&l : m_labels)
        l = new QLabel(this);
    domainLayout->addWidget(m_labels[0]);
    lbDomains = new QListWidget(domainBox);
    lbDomains->setObjectName(QStringLiteral("lbDomains"));
    lbDomains->setSelectionMode(QAbstractItemView::ExtendedSelection);
    domainLayout->addWidget(lbDomains, 1);
    domainLayout->addWidget(m_labels[1]);
    cbDomain = new QComboBox(domainBox);
    cbDomain->setObjectName(QStringLiteral("cbDomain"));
    cbDomain->setEditable(true);
    // Return in the field must not put the typed text into the drop-down list. AddDomain alone
    // fills that list from the recent domains.
    cbDomain->setInsertPolicy(QComboBox::NoInsert);
    domainLayout->addWidget(cbDomain);
    lbAddHint = new QLabel(domainBox);
    lbAddHint->setObjectName(QStringLiteral("lbAddHint"));
    lbAddHint->setWordWrap(true);
    lbAddHint->hide();
    domainLayout->addWidget(lbAddHint);
    auto *domainButtons = new QHBoxLayout;
    btAddDomain = new QPushButton(domainBox);
    btDelete = new QPushButton(domainBox);
    btClear = new QPushButton(domainBox);
    for (QPushButton *b : {btAddDomain, btDelete, btClear})
        domainButtons->addWidget(b);
    btAddDomain->setEnabled(false);
    btDelete->setEnabled(false);
    domainLayout->addLayout(domainButtons);
    spPanels->addWidget(domainBox);
    m_domainPanel = domainBox;

    auto *keywordBox = new QGroupBox(this);
    keywordBox->setObjectName(QStringLiteral("gbKeywords"));
    auto *keywordLayout = new QVBoxLayout(keywordBox);
    meKeywords = new QPlainTextEdit(keywordBox);
    meKeywords->setObjectName(QStringLiteral("meKeywords"));
    KeepTabOutOfText(meKeywords);
    keywordLayout->addWidget(meKeywords);
    spPanels->addWidget(keywordBox);
    m_keywordBox = keywordBox;

    auto *engineBox = new QGroupBox(this);
    engineBox->setObjectName(QStringLiteral("gbEngines"));
    auto *engineLayout = new QVBoxLayout(engineBox);
    lbEngines = new QListWidget(engineBox);
    lbEngines->setObjectName(QStringLiteral("lbEngines"));
    engineLayout->addWidget(lbEngines, 1);
    btEngines = new QPushButton(engineBox);
    engineLayout->addWidget(btEngines, 0, Qt::AlignHCenter);
    spPanels->addWidget(engineBox);
    // The engine box takes what the window gains or loses; the others keep their widths.
    spPanels->setStretchFactor(0, 0);
    spPanels->setStretchFactor(1, 0);
    spPanels->setStretchFactor(2, 1);
    outer->addWidget(spPanels, 1);

    auto *optionBox = new QGroupBox(this);
    optionBox->setObjectName(QStringLiteral("gbOptions"));
    auto *form = new QFormLayout(optionBox);
    seMatches = new QSpinBox(optionBox);
    seMatches->setRange(1, 1000);
    seMatches->setValue(30);
    form->addRow(m_labels[2], seMatches);
    ckbToFile = new QCheckBox(optionBox);
    form->addRow(ckbToFile);
    auto *fileRow = new QHBoxLayout;
    edFileName = new QLineEdit(optionBox);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    btFileName = new QPushButton(optionBox);
    fileRow->addWidget(edFileName, 1);
    fileRow->addWidget(btFileName);
    form->addRow(m_labels[3], fileRow);
    auto *engineRow = new QHBoxLayout;
    edEngineFileName = new QLineEdit(optionBox);
    edEngineFileName->setReadOnly(true);
    btSelEngineFile = new QPushButton(QStringLiteral("..."), optionBox);
    // The shown path is cut to the field's width, so eventFilter has to see each resize and cut it
    // again.
    edEngineFileName->installEventFilter(this);
    engineRow->addWidget(edEngineFileName, 1);
    engineRow->addWidget(btSelEngineFile);
    form->addRow(m_labels[4], engineRow);
    outer->addWidget(optionBox);

    auto *bottom = new QHBoxLayout;
    btStart = new QPushButton(this);
    btStart->setObjectName(QStringLiteral("btStart"));
    btStart->setEnabled(false);
    btResults = new QPushButton(this);
    btResults->setEnabled(false);
    btClose = new QPushButton(this);
    bottom->addWidget(btStart);
    bottom->addWidget(btResults);
    bottom->addStretch();
    bottom->addWidget(btClose);
    outer->addLayout(bottom);
    m_labels[0]->setBuddy(lbDomains);
    m_labels[1]->setBuddy(cbDomain);
    m_labels[2]->setBuddy(seMatches);
    m_labels[3]->setBuddy(edFileName);
    m_labels[4]->setBuddy(btSelEngineFile);

    connect(cbDomain, &QComboBox::editTextChanged, this, &tfrmrankingmain::updateAddDomain);
    connect(btAddDomain, &QPushButton::clicked, this, [this] { AddDomain(cbDomain->currentText()); });
    connect(lbDomains, &QListWidget::itemSelectionChanged, this,
            [this] { btDelete->setEnabled(!lbDomains->selectedItems().isEmpty()); });
    connect(btDelete, &QPushButton::clicked, this, [this] {
        if (askUser(MsgType::Confirmation, m_st.text(QStringLiteral("IDS_2")), MsgYes | MsgNo, MsgNo) != MsgYes)
            return;
        // Goes from the last row to the first, because taking an item out shifts the rows behind
        // it. With rows 1 and 2 selected, row 2 goes first and row 1 keeps its place.
        for (int i = lbDomains->count() - 1; i >= 0; --i) {
            if (!lbDomains->item(i)->isSelected())
                continue;
            Mission.Domains.removeOne(lbDomains->item(i)->text());
            delete lbDomains->takeItem(i);
        }
        UpdateControls(true);
    });
    connect(btClear, &QPushButton::clicked, this, [this] {
        if (lbDomains->count() == 0
            || askUser(MsgType::Confirmation, m_st.text(QStringLiteral("IDS_1")), MsgYes | MsgNo, MsgNo) != MsgYes)
            return;
        lbDomains->clear();
        Mission.Domains.clear();
        UpdateControls(true);
    });
    connect(meKeywords, &QPlainTextEdit::textChanged, this, [this] {
        // ShowMission sets the text too. Without this test, opening a mission would mark it as
        // modified at once. The other widgets' handlers have the same test.
        if (m_showing)
            return;
        Mission.Keywords = keywordLines(meKeywords->toPlainText());
        // Splitting an empty text yields one empty string. It is turned into an empty list, so a
        // cleared box means no keywords and not one blank keyword.
        if (Mission.Keywords == QStringList{QString()})
            Mission.Keywords.clear();
        UpdateControls(true);
    });
    connect(btEngines, &QPushButton::clicked, this, &tfrmrankingmain::chooseEngines);
    connect(seMatches, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_showing)
            return;
        Mission.Options.SearchMatches = v;
        UpdateControls(true);
    });
    connect(ckbToFile, &QCheckBox::toggled, this, [this](bool on) {
        // The file fields follow the check box even while a mission is being shown. Only the
        // writing into Mission is held back by the test below.
        m_labels[3]->setEnabled(on);
        edFileName->setEnabled(on);
        btFileName->setEnabled(on);
        if (m_showing)
            return;
        Mission.Options.WriteToFile = on;
        UpdateControls(true);
    });
    connect(edFileName, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_showing)
            return;
        Mission.Options.FileName = text;
        // A name typed or chosen here is the user's own, so report may replace that file without
        // asking. A name that came with an opened mission is asked about first.
        m_reportNamedByMission = false;
        UpdateControls(true);
    });
    connect(btFileName, &QPushButton::clicked, this, [this] {
        const QString name = choose(ReportFile);
        if (!name.isEmpty())
            edFileName->setText(name);
    });
    connect(btSelEngineFile, &QPushButton::clicked, this, [this] {
        const QString name = choose(EnginesFile);
        if (!name.isEmpty())
            SetEngineFile(name);
    });
    connect(btStart, &QPushButton::clicked, this, &tfrmrankingmain::Run);
    connect(btResults, &QPushButton::clicked, this, [this] {
        if (btResults->isEnabled())
            UrlOpener::instance().openLocalFile(Mission.Options.FileName);
    });
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);
    resize(720, 520);
}

void tfrmrankingmain::applyLanguage()
{
    auto t = [this](const char *id) { return m_st.text(QString::fromLatin1(id)); };
    setWindowTitle(MissionFile.isEmpty() ? t("strMainCaption")
                                         : t("strMainCaption") + QStringLiteral(" [") + MissionFile + QLatin1Char(']'));
    findChild<QGroupBox *>(QStringLiteral("gbDomain"))->setTitle(t("gbDomain"));
    findChild<QGroupBox *>(QStringLiteral("gbKeywords"))->setTitle(t("gbKeywords"));
    findChild<QGroupBox *>(QStringLiteral("gbEngines"))->setTitle(t("gbEngines"));
    findChild<QGroupBox *>(QStringLiteral("gbOptions"))->setTitle(t("gbOptions"));
    // A control's hint is its tool tip and, through its status tip, the
    // window description while the mouse is over it.
    meKeywords->setToolTip(t("meKeywordsHint"));
    meKeywords->setStatusTip(t("meKeywordsHint"));
    const char *labels[5] = {"lbDomainNames", "lbAddDomain", "lbMatches", "lbFileName", "lbEngineFile"};
    // The texts are matched to the labels by position, so this array and the use of m_labels in
    // buildWindow have to change together.
    for (int i = 0; i < 5; ++i)
        m_labels[i]->setText(t(labels[i]));
    btAddDomain->setText(t("btAddDomain"));
    btDelete->setText(t("btDelete"));
    btClear->setText(t("btClear"));
    btEngines->setText(t("btEngines"));
    ckbToFile->setText(t("ckbToFile"));
    btFileName->setText(t("btFileName"));
    btStart->setText(t("btStart"));
    btResults->setText(t("btResults"));
    btClose->setText(t("btClose"));
    m_file->setTitle(t("mmFile"));
    m_new->setText(t("FileNew"));
    m_open->setText(t("FileOpen"));
    mnReopen->setTitle(t("FileReopen"));
    m_save->setText(t("FileSave"));
    m_saveAs->setText(t("FileSaveAs"));
    m_exit->setText(t("FileExit"));
    m_tools->setTitle(t("mmTools"));
    m_engines->setText(t("aiEngines"));
    m_options->setText(t("aiOptions"));
    const std::pair<QAction *, const char *> hints[] = {{m_new, "hintNew"},         {m_open, "hintOpen"},
                                                        {m_save, "hintSave"},       {m_saveAs, "hintSaveAs"},
                                                        {m_engines, "hintEngines"}, {m_exit, "hintExit"},
                                                        {m_options, "hintOptions"}};
    for (const auto &[action, id] : hints) {
        action->setToolTip(t(id));
        action->setStatusTip(t(id));
    }
    // The hint below the domain field is translated text with the prefixes filled in, so it is
    // made again for the new language.
    updateAddDomain();
    SetWndDescription(description());
}

// "&Add" follows the prefix rule; while the rule keeps it grey for a typed
// name, a hint under the name says what the name must begin with.
void tfrmrankingmain::updateAddDomain()
{
    const QString text = cbDomain->currentText();
    bool allowed = !CheckForPrefixes || Prefixes.isEmpty();
    for (const QString &p : Prefixes)
        allowed = allowed || (!p.isEmpty() && text.startsWith(p));
    btAddDomain->setEnabled(allowed && !text.trimmed().isEmpty());
    const QString hint =
        allowed ? QString() : m_st.text(QStringLiteral("PrefixHint")).arg(Prefixes.join(QStringLiteral(", ")));
    lbAddHint->setText(hint);
    // An empty field keeps the button grey as well but shows no hint under it, since nothing has
    // been typed that could break the rule.
    lbAddHint->setVisible(!allowed && !text.trimmed().isEmpty());
    btAddDomain->setToolTip(hint);
}

void tfrmrankingmain::SetDescription(const QString &Description)
{
    m_description = Description;
    SetWndDescription(description());
}

QString tfrmrankingmain::description() const
{
    // Falls back to the window's caption, looked up at each call, so it is in the language of the
    // moment.
    return m_description.isEmpty() ? m_st.text(QStringLiteral("strMainCaption")) : m_description;
}

void tfrmrankingmain::loadSettings()
{
    IniFile ini(settingsPath());
    ini.load();
    EngineFileName = ini.readString(Main, QStringLiteral("EngineFileName"), QStringLiteral("engines.cfg"));
    // A bare file name is taken from the program folder, while a name with a slash is used as it
    // stands.
    if (!EngineFileName.contains(QLatin1Char('/')))
        EngineFileName = GlobaleVariablen.ProgrammPfad + EngineFileName;
    CheckForPrefixes = ini.readBool(Main, QStringLiteral("CheckForPrefixes"), true);
    // The key is read only if it is there, so that a first start keeps the value Prefixes already
    // has.
    if (ini.valueExists(Main, QStringLiteral("Prefixes")))
        Prefixes = CommaTextSplit(ini.readString(Main, QStringLiteral("Prefixes")), 50);
    QualifyURL = ini.readBool(Main, QStringLiteral("QualifyURL"), false);
    // Zero stands for a width that is not known. Negative numbers from the file count as that too,
    // and the splitter then keeps its own sizes.
    m_panelWidth = qMax(0, ini.readInteger(Main, QStringLiteral("Panel2.Width"), 0));
    m_keywordWidth = qMax(0, ini.readInteger(Main, QStringLiteral("gbKeywords.Width"), 0));
    if (m_panelWidth > 0 && m_keywordWidth > 0) {
        // The engine box gets the rest once the window has its size.
        spPanels->setSizes({m_panelWidth, m_keywordWidth, 1});
    }
    auto readList = [&](const QString &section) {
        QStringList out;
        for (const QString &key : ini.keys(section).mid(0, RecentCount))
            out << ini.readString(section, key);
        return out;
    };
    m_recentMissions = readList(QStringLiteral("RecentMissions"));
    m_recentDomains = readList(QStringLiteral("RecentDomains"));
    cbDomain->addItems(m_recentDomains);
    // The first item added to an empty combo box becomes its current text. The field is cleared so
    // that it does not seem to hold a typed domain.
    cbDomain->setCurrentText(QString());
    fillReopen();
    SetEngineFile(EngineFileName);
}

// Told once per closing of the window, with the file and the writer's reason.
void tfrmrankingmain::storeSettings()
{
    // Set before the attempt, so that a failed save is told once and the destructor does not try
    // and tell it again.
    m_settingsStored = true;
    QString error;
    if (!saveSettings(&error))
        showError(m_st.text(QStringLiteral("SettingsSaveError")).arg(error));
}

bool tfrmrankingmain::saveSettings(QString *error) const
{
    IniFile ini(settingsPath());
    // The file is read first and then changed, so entries that are not written here survive the
    // save.
    ini.load();
    ini.writeString(Main, QStringLiteral("EngineFileName"), EngineFileName);
    ini.writeBool(Main, QStringLiteral("CheckForPrefixes"), CheckForPrefixes);
    ini.writeString(Main, QStringLiteral("Prefixes"), CommaTextJoin(Prefixes));
    ini.writeBool(Main, QStringLiteral("QualifyURL"), QualifyURL);
    // Unknown widths are left out, which keeps the ones stored earlier.
    if (m_panelWidth > 0 && m_keywordWidth > 0) {
        ini.writeInteger(Main, QStringLiteral("Panel2.Width"), m_panelWidth);
        ini.writeInteger(Main, QStringLiteral("gbKeywords.Width"), m_keywordWidth);
    }
    for (const auto &[section, list] : {std::pair{QStringLiteral("RecentMissions"), &m_recentMissions},
                                        std::pair{QStringLiteral("RecentDomains"), &m_recentDomains}}) {
        // The entries are numbered from 0. Erasing the section first keeps leftovers of a longer
        // list from staying behind the new ones.
        ini.eraseSection(section);
        for (int i = 0; i < list->size(); ++i)
            ini.writeString(section, QString::number(i), list->at(i));
    }
    return ini.save(error);
}

void tfrmrankingmain::fillReopen()
{
    mnReopen->clear();
    // Each action holds its own copy of the name, because the list is reordered when a mission is
    // opened and the menu is built anew.
    for (const QString &name : m_recentMissions)
        mnReopen->addAction(name, this, [this, name] {
            if (AskSaveMission())
                OpenMission(name);
        });
    mnReopen->setEnabled(!m_recentMissions.isEmpty());
}

QString tfrmrankingmain::choose(FileKind Kind)
{
    // A caller can set ChooseFile to answer in place of the file dialogs. An empty name means
    // cancelled in either case.
    if (ChooseFile)
        return ChooseFile(Kind);
    switch (Kind) {
    case OpenMissionFile:
        return QFileDialog::getOpenFileName(this, m_st.text(QStringLiteral("dlgOpen")), QString(),
                                            m_st.text(QStringLiteral("filterRaf")));
    case SaveMissionFile: {
        QString name = QFileDialog::getSaveFileName(this, m_st.text(QStringLiteral("dlgSave")), QString(),
                                                    m_st.text(QStringLiteral("filterRaf")));
        // The ending is added only when there is none: "rank" becomes "rank.raf", but "rank.old"
        // stays. Report names get .htm in the same way.
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".raf");
        return name;
    }
    case ReportFile: {
        QString name = QFileDialog::getSaveFileName(this, m_st.text(QStringLiteral("dlgReport")), QString(),
                                                    m_st.text(QStringLiteral("filterHtml")));
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".htm");
        return name;
    }
    case EnginesFile:
        return QFileDialog::getOpenFileName(this, m_st.text(QStringLiteral("dlgEngines")), QString(),
                                            m_st.text(QStringLiteral("filterCfg")));
    }
    return {};
}

void tfrmrankingmain::UpdateControls(bool Flag)
{
    // The flag is assigned, not combined with the old one. A caller that only wants the buttons
    // refreshed passes Mission.Modified itself, as report does.
    Mission.Modified = Flag;
    const bool toFile = ckbToFile->isChecked();
    // A run needs an engine, a domain, a keyword that is not blank and, if a report file is
    // wanted, a name for it.
    btStart->setEnabled(lbEngines->count() > 0 && lbDomains->count() > 0
                        && !meKeywords->toPlainText().trimmed().isEmpty() && (!toFile || !edFileName->text().isEmpty()));
    btResults->setEnabled(toFile && IsHtmlFileName(edFileName->text()) && QFileInfo(edFileName->text()).isFile());
}

void tfrmrankingmain::ShowMission()
{
    // From here to the end of the method the widgets' handlers leave Mission alone. An early
    // return in between would switch off editing for good.
    m_showing = true;
    lbDomains->clear();
    lbDomains->addItems(Mission.Domains);
    cbDomain->setCurrentText(QString());
    meKeywords->setPlainText(Mission.Keywords.join(QLatin1Char('\n')));
    lbEngines->clear();
    lbEngines->addItems(Mission.Engines);
    seMatches->setValue(Mission.Options.SearchMatches);
    ckbToFile->setChecked(Mission.Options.WriteToFile);
    // The check box signals only a change. When its state is already the one wanted no handler
    // runs, so the three file controls are set here as well.
    m_labels[3]->setEnabled(Mission.Options.WriteToFile);
    edFileName->setEnabled(Mission.Options.WriteToFile);
    btFileName->setEnabled(Mission.Options.WriteToFile);
    edFileName->setText(Mission.Options.FileName);
    // A report name read from a mission file was not chosen by the user now, so report asks before
    // it replaces an existing file of that name.
    m_reportNamedByMission = !Mission.Options.FileName.isEmpty();
    btDelete->setEnabled(false);
    m_showing = false;
}

bool tfrmrankingmain::OpenMission(const QString &FileName)
{
    // Read into a separate object, so a file that is not there or cannot be read leaves the
    // current mission untouched. Only when the file was read but its content was not accepted does
    // an empty mission take its place.
    TRankerMission read;
    QString error;
    FileReadResult how = FileReadResult::Ok;
    const bool ok = read.LoadFromFile(FileName, &error, &how);
    if (how == FileReadResult::Missing) {
        showError(m_st.text(QStringLiteral("IDS_6")) + FileName + m_st.text(QStringLiteral("IDS_7")));
        return false;
    }
    if (how != FileReadResult::Ok) {
        showError(error);
        return false;
    }
    Mission = ok ? read : TRankerMission();
    if (ok) {
        // The name is set and remembered only for a mission that was really loaded, so bad files
        // do not enter the Reopen menu.
        SetMissionFile(FileName);
        rememberMission(FileName);
    } else {
        // An empty mission must never be saved over the file it failed to read.
        SetMissionFile({});
        showError(m_st.text(QStringLiteral("IDS_8")) + QLatin1Char('\n') + m_st.text(QStringLiteral("IDS_9")));
    }
    ShowMission();
    UpdateControls(false);
    return ok;
}

bool tfrmrankingmain::SaveMission()
{
    if (MissionFile.isEmpty()) {
        const QString name = choose(SaveMissionFile);
        // Cancelling counts as not saved. AskSaveMission passes that on, and the action that asked
        // is then dropped.
        if (name.isEmpty())
            return false;
        SetMissionFile(name);
    }
    QString error;
    if (!Mission.SaveToFile(MissionFile, &error)) {
        showError(MissionFile + QStringLiteral(": ") + error);
        return false;
    }
    rememberMission(MissionFile);
    // The modified mark goes only after the file has been written, so a failed save is still asked
    // about on leaving.
    UpdateControls(false);
    return true;
}

void tfrmrankingmain::rememberMission(const QString &FileName)
{
    pushRecent(m_recentMissions, FileName);
    fillReopen();
}

void tfrmrankingmain::SetMissionFile(const QString &FileName)
{
    MissionFile = FileName;
    const QString caption = m_st.text(QStringLiteral("strMainCaption"));
    setWindowTitle(FileName.isEmpty() ? caption : caption + QStringLiteral(" [") + FileName + QLatin1Char(']'));
}

// True means that the caller may go on and replace or leave the mission: it was unmodified, was
// saved, or the user gave up the changes. Cancel and a failed save both give false.
bool tfrmrankingmain::AskSaveMission()
{
    if (!Mission.Modified)
        return true;
    switch (askUser(MsgType::Confirmation, m_st.text(QStringLiteral("IDS_10")), MsgYes | MsgNo | MsgCancel, MsgYes)) {
    case MsgYes:
        return SaveMission();
    case MsgNo:
        return true;
    default:
        return false;
    }
}

bool tfrmrankingmain::SetEngineFile(const QString &FileName)
{
    // Read apart from the current list, so a file that fails leaves the engines and the file name
    // in use as they were.
    TEngines read;
    QString error;
    const bool ok = read.LoadFromFile(FileName, &error);
    if (ok) {
        EngineList = std::move(read);
        EngineFileName = FileName;
    } else if (FileName != EngineFileName || !EngineList.Items.empty()) {
        showWarning(FileName + QStringLiteral(": ") + error);
    }
    showEngineFile();
    return ok;
}

// The path shortened in its middle to the field's width; the hint shows it whole.
void tfrmrankingmain::showEngineFile()
{
    const int room = edEngineFileName->contentsRect().width() - 4;
    edEngineFileName->setText(edEngineFileName->fontMetrics().elidedText(EngineFileName, Qt::ElideMiddle, room));
    // Setting a text puts the cursor at its end, which could scroll the start of the path out of
    // view.
    edEngineFileName->setCursorPosition(0);
    edEngineFileName->setToolTip(EngineFileName);
    edEngineFileName->setStatusTip(EngineFileName);
}

bool tfrmrankingmain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edEngineFileName && event->type() == QEvent::Resize)
        showEngineFile();
    return QDialog::eventFilter(watched, event);
}

QString tfrmrankingmain::NormalizeDomain(const QString &Text)
{
    const QString head = Text.left(4).toLower();
    if (head == QLatin1String("www."))
        return QStringLiteral("http://") + Text;
    if (head == QLatin1String("ftp."))
        return QStringLiteral("ftp://") + Text;
    return Text;
}

bool tfrmrankingmain::AddDomain(const QString &Text)
{
    for (int i = 0; i < lbDomains->count(); ++i)
        if (lbDomains->item(i)->text().compare(Text, Qt::CaseInsensitive) == 0) {
            showError(m_st.text(QStringLiteral("IDS_0")));
            return false;
        }
    // The list and Mission.Domains get the same lower-case text. The Delete button relies on that,
    // since it removes a domain from the mission by the text of its row.
    const QString domain = (QualifyURL ? NormalizeDomain(Text) : Text).toLower();
    lbDomains->addItem(domain);
    Mission.Domains << domain;
    pushRecent(m_recentDomains, domain);
    // The recent list has a new order now, so the drop-down is filled again from it and the typed
    // text is cleared for the next domain.
    cbDomain->clear();
    cbDomain->addItems(m_recentDomains);
    cbDomain->setCurrentText(QString());
    UpdateControls(true);
    return true;
}

QDialogButtonBox *tfrmrankingmain::okCancelButtons(QDialog *dialog) const
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(m_st.text(QStringLiteral("dlgOK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(m_st.text(QStringLiteral("dlgCancel")));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void tfrmrankingmain::ShowOptions()
{
    // The dialog needs its change test when it is constructed, but the widgets are made later. The
    // test therefore holds references to these pointers and must not be called before both are
    // set.
    QRadioButton *prefixes = nullptr;
    QPlainTextEdit *list = nullptr;
    const auto typedPrefixes = [&list] {
        QStringList typed = nonBlankLines(list->toPlainText().split(QLatin1Char('\n')));
        // Prefixes are trimmed here so that stray blanks neither count as a change nor keep a
        // domain from matching.
        for (QString &p : typed)
            p = p.trimmed();
        return typed;
    };
    KeepAskingDialog dialog(this, m_st.text(QStringLiteral("OptionsKeepQuestion")), [&] {
        return prefixes->isChecked() != CheckForPrefixes || typedPrefixes() != Prefixes;
    });
    dialog.setObjectName(QStringLiteral("TfrmOptions"));
    dialog.setWindowTitle(m_st.text(QStringLiteral("OptionsCaption")));
    auto *layout = new QVBoxLayout(&dialog);
    prefixes = new QRadioButton(m_st.text(QStringLiteral("rbPrefixes")), &dialog);
    auto *qualify = new QRadioButton(m_st.text(QStringLiteral("rbQualify")), &dialog);
    list = new QPlainTextEdit(&dialog);
    list->setObjectName(QStringLiteral("mePrefixes"));
    KeepTabOutOfText(list);
    prefixes->setChecked(CheckForPrefixes);
    qualify->setChecked(!CheckForPrefixes);
    list->setPlainText(Prefixes.join(QLatin1Char('\n')));
    layout->addWidget(prefixes);
    layout->addWidget(qualify);
    auto *listLabel = new QLabel(m_st.text(QStringLiteral("lbPrefixes")), &dialog);
    listLabel->setBuddy(list);
    layout->addWidget(listLabel);
    layout->addWidget(list);
    auto *buttons = okCancelButtons(&dialog);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The two buttons share a parent and exclude each other, so after OK exactly one of the two
    // rules is on. The new values reach the ini file when the window is closed.
    CheckForPrefixes = prefixes->isChecked();
    QualifyURL = qualify->isChecked();
    Prefixes = typedPrefixes();
    // The text in the domain field may be allowed or refused under the new rule, so the button and
    // the hint are updated at once.
    updateAddDomain();
}

void tfrmrankingmain::chooseEngines()
{
    // A copy of the names at opening. It is compared with the right-hand list on leaving, and as
    // the order counts too, taking an engine out and putting it back can register as a change.
    const QStringList chosen = listTexts(lbEngines);
    QListWidget *selected = nullptr;
    KeepAskingDialog dialog(this, m_st.text(QStringLiteral("EnginesKeepQuestion")),
                            [&] { return listTexts(selected) != chosen; });
    dialog.setObjectName(QStringLiteral("TfrmEngineChooser"));
    dialog.setWindowTitle(m_st.text(QStringLiteral("dlgChooser")));
    auto *layout = new QGridLayout(&dialog);
    auto *available = new QListWidget(&dialog);
    selected = new QListWidget(&dialog);
    available->setObjectName(QStringLiteral("lbAvailable"));
    selected->setObjectName(QStringLiteral("lbSelected"));
    for (QListWidget *l : {available, selected})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    selected->addItems(chosen);
    // The left list offers the engines of the current file that are not chosen yet. Chosen names
    // the file does not know stay on the right and are not dropped silently.
    for (const TEngineInfo &e : EngineList.Items)
        if (!chosen.contains(e.Text, Qt::CaseInsensitive))
            available->addItem(e.Text);
    auto *availableLabel = new QLabel(m_st.text(QStringLiteral("lbAvailable")), &dialog);
    auto *selectedLabel = new QLabel(m_st.text(QStringLiteral("lbSelected")), &dialog);
    availableLabel->setBuddy(available);
    selectedLabel->setBuddy(selected);
    layout->addWidget(availableLabel, 0, 0);
    layout->addWidget(selectedLabel, 0, 2);
    layout->addWidget(available, 1, 0);
    layout->addWidget(selected, 1, 2);
    auto *moves = new QVBoxLayout;
    auto *right = new QPushButton(m_st.text(QStringLiteral("btMoveRight")), &dialog);
    auto *left = new QPushButton(m_st.text(QStringLiteral("btMoveLeft")), &dialog);
    moves->addStretch();
    moves->addWidget(right);
    moves->addWidget(left);
    moves->addStretch();
    layout->addLayout(moves, 1, 1);
    auto move = [](QListWidget *from, QListWidget *to) {
        for (QListWidgetItem *item : from->selectedItems())
            to->addItem(from->takeItem(from->row(item)));
    };
    connect(right, &QPushButton::clicked, &dialog, [=] { move(available, selected); });
    connect(left, &QPushButton::clicked, &dialog, [=] { move(selected, available); });
    connect(available, &QListWidget::itemDoubleClicked, &dialog, [=] { move(available, selected); });
    connect(selected, &QListWidget::itemDoubleClicked, &dialog, [=] { move(selected, available); });
    new MoveOnReturn(available, [=] { move(available, selected); });
    new MoveOnReturn(selected, [=] { move(selected, available); });
    layout->addWidget(okCancelButtons(&dialog), 2, 0, 1, 3);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Nothing is changed until OK. Then the window's list and the mission get the same names in
    // the same order.
    lbEngines->clear();
    lbEngines->addItems(listTexts(selected));
    Mission.Engines = listTexts(selected);
    UpdateControls(true);
}

void tfrmrankingmain::Run()
{
    // The progress dialog runs an event loop of its own, so this method could be entered again
    // while a run is going on. m_run is set during that time.
    if (m_run)
        return;
    const QStringList keywords = nonBlankLines(keywordLines(meKeywords->toPlainText()));
    QStringList missing;
    TEngines engines;
    std::vector<TQueryJob> jobs;
    for (const QString &name : listTexts(lbEngines)) {
        // The mission stores engine names only, and they are looked up in the engines file now
        // loaded. Names not found there are told to the user, and the run goes on with the others.
        const int index = EngineList.IndexOfText(name);
        if (index < 0) {
            missing << name;
            continue;
        }
        engines.Items.push_back(EngineList.Items[index]);
        for (const QString &keyword : keywords)
            jobs.push_back({engines.Count() - 1, keyword});
    }
    if (!missing.isEmpty())
        showWarning(m_st.text(QStringLiteral("MissingEngines")) + QLatin1Char('\n') + missing.join(QStringLiteral(", ")));
    // Without a known engine or a keyword there is nothing to ask, and no progress dialog opens.
    if (jobs.empty())
        return;

    const QStringList domains = listTexts(lbDomains);
    TQueryRun run(engines, jobs, Mission.Options.SearchMatches, LinkKindsOfDomains(domains.join(QLatin1Char(','))));
    // The program's time-out: the mission's own value is only kept in its file.
    run.Net = net::netOptionsFromSettings();
    m_run = &run;
    TfrmProgressRanker progress(&run, m_st.text(QStringLiteral("ColKeywords")), this);
    run.Start();
    const int answer = progress.exec();
    // Stopped however the dialog ended and before the results are read, because run is a local
    // object and goes away with this method.
    run.Stop();
    m_run = nullptr;
    QueryErrorCount = run.QueryErrorCount();
    // A cancelled run is not reported, but its error count has been kept.
    if (answer != QDialog::Accepted)
        return;
    report({domains, keywords, engines.Count(), QueryErrorCount, run.Results()});
}

void tfrmrankingmain::report(const TRankReportInput &Input)
{
    const QString fileName = Mission.Options.FileName;
    if (Mission.Options.WriteToFile) {
        QString error;
        if (!IsHtmlFileName(fileName)) {
            error = m_st.text(QStringLiteral("NotHtml"));
        } else if (m_reportNamedByMission && QFileInfo::exists(fileName)
                   && askUser(MsgType::Confirmation, m_st.text(QStringLiteral("Overwrite")).arg(fileName),
                              MsgYes | MsgNo, MsgNo) != MsgYes) {
            error = m_st.text(QStringLiteral("NotWritten"));
        } else if (WriteRankReport(Input, fileName, &error)) {
            m_reportNamedByMission = false; // asked once; the user has agreed to this file
            // The file exists now, so the Results button may become enabled. The modified mark is
            // passed through unchanged, as writing a report does not alter the mission.
            UpdateControls(Mission.Modified);
            if (btResults->isEnabled())
                btResults->click();
            return;
        }
        // The results are not lost: they are shown in the list instead.
        showError(fileName + QStringLiteral(": ") + error);
    }
    if (ShowReportList) {
        // A caller can take over the display by setting ShowReportList. The built-in dialog is
        // then not made.
        ShowReportList(Input);
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("TfrmReport"));
    dialog.setWindowTitle(m_st.text(QStringLiteral("ReportCaption")));
    auto *layout = new QVBoxLayout(&dialog);
    // One row per domain, engine and keyword: the keyword tells apart the
    // rows of one engine.
    auto *list = new QTableWidget(0, 6, &dialog);
    list->setObjectName(QStringLiteral("lvReport"));
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->verticalHeader()->hide();
    list->setHorizontalHeaderLabels({m_st.text(QStringLiteral("ColDomain")), m_st.text(QStringLiteral("ColService")),
                                     m_st.text(QStringLiteral("ColKeywords")), m_st.text(QStringLiteral("ColTop")),
                                     m_st.text(QStringLiteral("ColMatches")), m_st.text(QStringLiteral("ColTotal"))});
    SetColumnWidths(list, {150, 150, 120, 80, 60, 90});
    // Each result is judged once per domain: 2 domains and 6 results give 12 rows. The last column
    // holds all links of the query, so it is the same for every domain.
    for (const QString &domain : Input.Domains)
        for (const TQueryResult &r : Input.Results) {
            const int row = list->rowCount();
            list->insertRow(row);
            const QString cells[6] = {domain,
                                      r.EngineName,
                                      r.Term,
                                      QString::number(GetTopPosition(r.Links, domain)),
                                      QString::number(CountHits(r.Links, domain)),
                                      QString::number(r.Links.size())};
            for (int c = 0; c < 6; ++c) {
                auto *item = new QTableWidgetItem(cells[c]);
                // The last three columns hold numbers and are centred.
                if (c >= 3)
                    item->setTextAlignment(Qt::AlignCenter);
                list->setItem(row, c, item);
            }
        }
    layout->addWidget(list);
    auto *close = new QPushButton(m_st.text(QStringLiteral("btClose")), &dialog);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    const QMargins margins = layout->contentsMargins();
    // The designed columns alone add up to 650, and headings in some languages widen them. The
    // dialog grows with the table so that it opens without a horizontal scroll bar, but is never
    // narrower than 700.
    dialog.resize(std::max(700, WidthForAllColumns(list) + margins.left() + margins.right()), 360);
    dialog.exec();
}

// Escape, Close, the title bar and Exit all end here (QDialog's close event
// rejects too), so every way out asks about a modified mission once.
void tfrmrankingmain::reject()
{
    // Staying open simply means not calling the base class. When it is called, it goes on to done,
    // which stores the settings.
    if (AskSaveMission())
        QDialog::reject();
}

// Every way out has asked by now. The settings are stored while the window
// still stands, so that a failure is said over it; then the window that
// opened this one gets the focus back.
void tfrmrankingmain::done(int r)
{
    // A hidden window has had its widths taken by hideEvent already, and its splitter may no
    // longer give usable ones.
    if (isVisible())
        rememberPanelWidths();
    storeSettings();
    QDialog::done(r);
    ReturnFocusToOpener(this);
}

void tfrmrankingmain::hideEvent(QHideEvent *event)
{
    // Also catches a window that is hidden without going through done, so the destructor still has
    // the last widths to store.
    rememberPanelWidths();
    QDialog::hideEvent(event);
}

// Taken while the splitter still has its real geometry.
void tfrmrankingmain::rememberPanelWidths()
{
    const QList<int> sizes = spPanels->sizes();
    // A size of 0 comes from a splitter that has not been laid out. The widths known before are
    // then better kept than overwritten.
    if (sizes.size() >= 2 && sizes[0] > 0 && sizes[1] > 0) {
        m_panelWidth = sizes[0];
        m_keywordWidth = sizes[1];
    }
}

bool tfrmrankingmain::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        if (RegistryEintraege.IDInfoFensterMausSensitiv) {
            // Leaving a control gives an empty hint: the window's own description comes back.
            const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
            SetWndDescription(tip.isEmpty() ? description() : tip);
        }
        // The event counts as handled even when the setting is off, so it does not travel on to a
        // parent window, which would show the hint as its own.
        return true;
    }
    return QDialog::event(event);
}

} // namespace vt
