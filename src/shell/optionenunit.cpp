/*
 * Lets the user edit the program's settings on five tabs and carries them between the controls and
 * the global RegistryEintraege. The constructor builds the pages and collects widgets with their
 * text ids in m_texts, from which ApplyLanguage sets the captions. Each time the dialog is shown,
 * FormShow and FormActivate load the stored values; OK checks the proxy port, gathers the controls
 * through ControlValues, applies them and saves. The message switches and the proxy check box are
 * different: they write to the global state as soon as they are clicked. The flag m_building marks
 * changes made by the code itself, which the handlers for the message tree and the order lists
 * must ignore.
 */
#include "shell/optionenunit.h"

#include "common/format.h"
#include "common/globvars.h"
#include "common/messages.h"
#include "common/settingsstore.h"
#include "ui/detailerklaerungunit.h"
#include "ui/formmitinfofenster.h"
#include "ui/infofensterunit.h"
#include "ui/languagefollow.h"
#include "ui/selectdirectoryunit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vt {

namespace {

constexpr int kOutlineKinds = 15; // the hint kinds with a switch
// Item data slot in which a message node keeps its hint kind, so that a click can be traced back
// to its switch.
constexpr int kKindRole = Qt::UserRole + 1;

// The field wraps at its ends: with 1 to 24, one step up from 24 gives 1. The range also clamps
// values set from code, so a stored 500 in a field of 30 to 360 is shown as 360.
QSpinBox *numericField(QWidget *parent, const char *name, int lo, int hi)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(lo, hi);
    spin->setWrapping(true);
    spin->setAccelerated(true);
    spin->setMinimumWidth(70);
    return spin;
}

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QToolButton *browseButton(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// QAbstractButton covers push buttons, tool buttons, check boxes and radio buttons alike. A group
// box is none of these and has a title instead of a text. Widgets of other types are passed over
// silently, so a new kind in m_texts needs its own branch.
void setWidgetText(QWidget *w, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(w))
        group->setTitle(text);
}

// An empty result stands for a cancelled dialog; ChooseDirClick then leaves its field alone.
QString defaultChooseFolder(QWidget *parent)
{
    tfrmselectdirectory dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.SelectedFolder;
}

} // namespace

tfrmoptionendlg::tfrmoptionendlg(QWidget *parent)
    : TfrmVTDialogfeld(parent)
{
    setObjectName(QStringLiteral("frmOptionenDlg"));
    SetHelpContext(90);
    resize(470, 450);

    // The questions to the outside, for a folder, a template file and the system's proxy, go
    // through function members. They are set before the pages exist, so no button can meet an
    // empty one.
    ChooseFolder = &defaultChooseFolder;
    // The texts are looked up when the chooser opens, not when the dialog is built, so they are in
    // the language then in force.
    ChooseTemplate = [this](QWidget *owner, const QString &start) {
        return QFileDialog::getOpenFileName(owner, tx("ST_8"), start, tx("ST_9"));
    };
    ReadProxy = [] { return ReadSystemProxy(TSystemProxySources::fromProcess()); };

    PageControl = new QTabWidget(pnlMain);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Every tab is seen at once; the French captions widen the dialog.
    PageControl->setUsesScrollButtons(false);
    // The order of the tabs is fixed in two other places: the caption list in ApplyLanguage and
    // the index 2 with which btnOKClick opens the proxy page. The captions stay empty until
    // ApplyLanguage sets them.
    PageControl->addTab(createGeneralPage(), QString());
    PageControl->addTab(createMessagesPage(), QString());
    PageControl->addTab(createProxyPage(), QString());
    PageControl->addTab(createInfoPage(), QString());
    PageControl->addTab(createPathsPage(), QString());
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(PageControl);
    PageControl->setCurrentIndex(0);

    // Removes the connections from this button's click to the dialog that the base class may have
    // made. btnOKClick alone then decides whether the dialog closes, which it must not do on an
    // invalid port.
    disconnect(btnOK, &QPushButton::clicked, this, nullptr);
    connect(btnOK, &QPushButton::clicked, this, &tfrmoptionendlg::btnOKClick);
    // Comes last because ApplyLanguage reaches into the controls of all the pages, which have to
    // exist by the time it can run.
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

QWidget *tfrmoptionendlg::createGeneralPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);

    auto *start = new QGroupBox(page);
    m_texts.emplace_back(start, "GroupStart");
    auto *startColumn = new QVBoxLayout(start);
    // The name serves twice, as object name and as the id of the caption in the string table, so
    // renaming one renames the other.
    const auto check = [this](QWidget *parent, QVBoxLayout *into, const char *name) {
        auto *box = new QCheckBox(parent);
        box->setObjectName(QLatin1String(name));
        m_texts.emplace_back(box, name);
        into->addWidget(box);
        return box;
    };
    CheckBoxTDT = check(start, startColumn, "CheckBoxTDT");
    CheckBoxAssi = check(start, startColumn, "CheckBoxAssi");
    CheckBoxAutoUpdates = check(start, startColumn, "CheckBoxAutoUpdates");
    column->addWidget(start);

    // Puts two number fields into one titled group. The fields are created on the page first and
    // move into the group here, which is why they must exist before the calls below. Making each
    // field its label's buddy lets the label's Alt letter reach it.
    const auto numbers = [this, page, column](const char *group, const char *label1, QSpinBox *spin1,
                                              const char *label2, QSpinBox *spin2) {
        auto *box = new QGroupBox(page);
        m_texts.emplace_back(box, group);
        auto *form = new QFormLayout(box);
        for (auto [labelId, spin] : {std::pair{label1, spin1}, std::pair{label2, spin2}}) {
            auto *label = new QLabel(box);
            label->setBuddy(spin);
            m_texts.emplace_back(label, labelId);
            spin->setParent(box);
            form->addRow(label, spin);
        }
        column->addWidget(box);
    };
    SpinThreads = numericField(page, "SpinThreads", 1, 24);
    SpinTimeOut = numericField(page, "SpinTimeOut", 30, 360);
    SpinAutoV = numericField(page, "SpinAutoV", 1, 50);
    SpinDropDown = numericField(page, "SpinDropDown", 1, 20);
    numbers("GroupTransfer", "LabelThreads", SpinThreads, "LabelTimeOut", SpinTimeOut);
    numbers("GroupAutoFill", "LabelAutoV", SpinAutoV, "LabelDropDown", SpinDropDown);
    column->addStretch();
    return page;
}

QWidget *tfrmoptionendlg::createMessagesPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    OvcOutlineMeldungen = new QTreeWidget(page);
    OvcOutlineMeldungen->setObjectName(QStringLiteral("OvcOutlineMeldungen"));
    OvcOutlineMeldungen->setHeaderHidden(true);
    // itemChanged also fires for changes made by code. The flag keeps BuildOutline from writing
    // the switches it is just reading, while SetAllNodes leaves the flag off and relies on this
    // handler.
    connect(OvcOutlineMeldungen, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        if (!m_building)
            OvcOutlineMeldungenNodeClick(item);
    });
    column->addWidget(OvcOutlineMeldungen, 1);
    auto *row = new QHBoxLayout;
    Button1 = new QPushButton(page);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(page);
    Button2->setObjectName(QStringLiteral("Button2"));
    m_texts.emplace_back(Button1, "Button1");
    m_texts.emplace_back(Button2, "Button2");
    connect(Button1, &QPushButton::clicked, this, &tfrmoptionendlg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &tfrmoptionendlg::Button2Click);
    row->addWidget(Button1);
    row->addWidget(Button2);
    row->addStretch();
    column->addLayout(row);
    return page;
}

QWidget *tfrmoptionendlg::createProxyPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *group = new QGroupBox(page);
    m_texts.emplace_back(group, "GroupProxy");
    auto *form = new QFormLayout(group);
    CheckBoxProxyVerwenden = new QCheckBox(group);
    CheckBoxProxyVerwenden->setObjectName(QStringLiteral("CheckBoxProxyVerwenden"));
    m_texts.emplace_back(CheckBoxProxyVerwenden, "CheckBoxProxyVerwenden");
    // clicked, unlike toggled, is not sent by setChecked. Loading the stored state in FormActivate
    // therefore does not run the handler, which would write to the settings.
    connect(CheckBoxProxyVerwenden, &QCheckBox::clicked, this, &tfrmoptionendlg::CheckBoxProxyVerwendenClick);
    form->addRow(CheckBoxProxyVerwenden);
    EditProxy = edit(group, "EditProxy");
    EditProxyPort = edit(group, "EditProxyPort");
    EditProxyUser = edit(group, "EditProxyUser");
    EditProxyPasswort = edit(group, "EditProxyPasswort");
    EditProxyPasswort->setEchoMode(QLineEdit::Password);
    for (auto [e, id] : {std::pair{EditProxy, "LabelProxy"}, std::pair{EditProxyPort, "LabelProxyPort"},
                         std::pair{EditProxyUser, "LabelProxyUser"}, std::pair{EditProxyPasswort, "LabelProxyPasswort"}}) {
        auto *label = new QLabel(group);
        label->setBuddy(e);
        m_texts.emplace_back(label, id);
        form->addRow(label, e);
    }
    auto *buttons = new QHBoxLayout;
    btnWinEinlesen = new QPushButton(group);
    btnWinEinlesen->setObjectName(QStringLiteral("btnWinEinlesen"));
    btnTonline = new QPushButton(group);
    btnTonline->setObjectName(QStringLiteral("btnTonline"));
    m_texts.emplace_back(btnWinEinlesen, "btnWinEinlesen");
    m_texts.emplace_back(btnTonline, "btnTonline");
    connect(btnWinEinlesen, &QPushButton::clicked, this, &tfrmoptionendlg::btnWinEinlesenClick);
    connect(btnTonline, &QPushButton::clicked, this, &tfrmoptionendlg::btnTonlineClick);
    buttons->addWidget(btnWinEinlesen);
    buttons->addWidget(btnTonline);
    buttons->addStretch();
    form->addRow(buttons);
    column->addWidget(group);
    column->addStretch();
    return page;
}

QWidget *tfrmoptionendlg::createInfoPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *group = new QGroupBox(page);
    m_texts.emplace_back(group, "GroupInfo");
    auto *inner = new QVBoxLayout(group);
    CheckBoxInfoFensterZeigen = new QCheckBox(group);
    CheckBoxInfoFensterZeigen->setObjectName(QStringLiteral("CheckBoxInfoFensterZeigen"));
    m_texts.emplace_back(CheckBoxInfoFensterZeigen, "CheckBoxInfoFensterZeigen");
    // toggled is enough here, since the handler only enables the two radio buttons and stores
    // nothing; it may run for changes made by code as well.
    connect(CheckBoxInfoFensterZeigen, &QCheckBox::toggled, this, &tfrmoptionendlg::CheckBoxInfoFensterZeigenClick);
    RadioFocus = new QRadioButton(group);
    RadioFocus->setObjectName(QStringLiteral("RadioFocus"));
    RadioMaus = new QRadioButton(group);
    RadioMaus->setObjectName(QStringLiteral("RadioMaus"));
    m_texts.emplace_back(RadioFocus, "RadioFocus");
    m_texts.emplace_back(RadioMaus, "RadioMaus");
    inner->addWidget(CheckBoxInfoFensterZeigen);
    inner->addWidget(RadioFocus);
    inner->addWidget(RadioMaus);

    auto *label = new QLabel(group);
    label->setWordWrap(true);
    m_texts.emplace_back(label, "LabelPosition");
    inner->addWidget(label);
    // Four buttons around a small picture of the main window.
    auto *grid = new QGridLayout;
    // The button ids 0 to 3 are the stored position values: FormShow looks a button up by its id
    // and ControlValues reads the checked id back.
    PosGroup = new QButtonGroup(this);
    PosGroup->setExclusive(true);
    // Row and column for each id, with the picture in the middle cell 1, 1. For i = 2 the button
    // sits at row 2, column 0, so at the lower left; it is named PosButton2, shows 3 and takes its
    // tool tip from Pos2.
    const std::array<std::pair<int, int>, 4> cells = {{{0, 0}, {0, 2}, {2, 0}, {2, 2}}};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(group);
        b->setObjectName(QStringLiteral("PosButton%1").arg(i));
        b->setCheckable(true);
        b->setFixedSize(28, 28);
        b->setText(QStringLiteral("&%1").arg(i + 1));
        PosGroup->addButton(b, i);
        grid->addWidget(b, cells[i].first, cells[i].second);
        PosButtons[i] = b;
    }
    auto *picture = new QFrame(group);
    picture->setFixedSize(120, 80);
    picture->setStyleSheet(QStringLiteral("background: rgb(2,104,177); border: 2px solid rgb(4,70,130);"));
    grid->addWidget(picture, 1, 1);
    auto *gridRow = new QHBoxLayout;
    gridRow->addLayout(grid);
    gridRow->addStretch();
    inner->addLayout(gridRow);
    column->addWidget(group);
    column->addStretch();
    return page;
}

QWidget *tfrmoptionendlg::createPathsPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    // Each group's root label has an Alt letter of its own.
    const auto folderGroup = [this, page, column](const char *title, const char *rootLabelId, QLineEdit *&rootEdit,
                                                  QToolButton *&button, const char *buttonId,
                                                  QComboBox *&first, QComboBox *&second, const char *prefix) {
        auto *group = new QGroupBox(page);
        m_texts.emplace_back(group, title);
        auto *grid = new QGridLayout(group);
        auto *label = new QLabel(group);
        m_texts.emplace_back(label, rootLabelId);
        // The temporary byte array lives until the end of this statement, and edit has copied the
        // name into a QString by then. The prefix RTF gives EditStammRTF here and CBRTF_1 and
        // CBRTF_2 for the lists.
        rootEdit = edit(group, QStringLiteral("EditStamm%1").arg(QLatin1String(prefix)).toLatin1().constData());
        label->setBuddy(rootEdit);
        button = browseButton(group, buttonId);
        m_texts.emplace_back(button, buttonId);
        // The handler captures the pointer to this group's own field, so the one ChooseDirClick
        // serves both groups.
        QLineEdit *target = rootEdit;
        connect(button, &QToolButton::clicked, this, [this, target] { ChooseDirClick(target); });
        grid->addWidget(label, 0, 0);
        grid->addWidget(rootEdit, 0, 1, 1, 3);
        grid->addWidget(button, 0, 4);
        auto *rootLabel = new QLabel(group);
        m_texts.emplace_back(rootLabel, "LabelRootDir");
        first = new QComboBox(group);
        second = new QComboBox(group);
        first->setObjectName(QStringLiteral("CB%1_1").arg(QLatin1String(prefix)));
        second->setObjectName(QStringLiteral("CB%1_2").arg(QLatin1String(prefix)));
        grid->addWidget(rootLabel, 1, 1);
        grid->addWidget(first, 1, 2);
        grid->addWidget(second, 1, 3);
        grid->addWidget(new QLabel(QStringLiteral("/"), group), 1, 4);
        column->addWidget(group);
        return grid;
    };
    folderGroup("GroupHTML", "LabelRoot", EditStammHTML, btnChooseHTML, "btnChooseHTML", CBHTML1, CBHTML2, "HTML");
    // The grid of the RTF group is kept because the template's label, field and button go into its
    // rows 2 and 3. Adding them to that grid also makes the group their parent, whatever parent
    // they were created with.
    QGridLayout *rtf =
        folderGroup("GroupRTF", "LabelRootRTF", EditStammRTF, btnChooseRTF, "btnChooseRTF", CBRTF1, CBRTF2, "RTF");
    auto *label = new QLabel;
    m_texts.emplace_back(label, "LabelSchablone");
    EditSchablone = edit(page, "EditSchablone");
    label->setBuddy(EditSchablone);
    btnChooseFile = browseButton(page, "btnChooseFile");
    m_texts.emplace_back(btnChooseFile, "btnChooseFile");
    connect(btnChooseFile, &QToolButton::clicked, this, &tfrmoptionendlg::btnChooseFileClick);
    rtf->addWidget(label, 2, 0, 1, 5);
    rtf->addWidget(EditSchablone, 3, 0, 1, 4);
    rtf->addWidget(btnChooseFile, 3, 4);
    // Each list passes itself on, so that the shared handler can tell which of the two was changed
    // and has to adjust the other.
    for (QComboBox *box : {CBHTML1, CBHTML2})
        connect(box, &QComboBox::currentIndexChanged, this, [this, box] { SetStammHTML(box); });
    for (QComboBox *box : {CBRTF1, CBRTF2})
        connect(box, &QComboBox::currentIndexChanged, this, [this, box] { SetStammRTF(box); });
    column->addStretch();
    return page;
}

void tfrmoptionendlg::ApplyLanguage()
{
    setWindowTitle(tx("Caption"));
    // Same order as the addTab calls in the constructor; a tab inserted there needs its id at the
    // same place here.
    static const char *tabs[5] = {"TabGeneral", "TabMessages", "TabProxy", "TabInfo", "TabPaths"};
    for (int i = 0; i < 5; ++i)
        PageControl->setTabText(i, tx(tabs[i]));
    for (const auto &[widget, id] : m_texts)
        setWidgetText(widget, tx(id));
    EditProxyPasswort->setStatusTip(tx("HintProxyPasswort"));
    EditProxyPasswort->setToolTip(tx("HintProxyPasswort"));
    for (int i = 0; i < 4; ++i)
        PosButtons[i]->setToolTip(m_st.text(QStringLiteral("Pos%1").arg(i)));
    // The order lists keep their choice across the switch.
    m_building = true;
    // With index 1 selected, clear sets it to -1, the first item added makes it 0, and the last
    // line restores 1. These steps send change signals, which without m_building would reach
    // SetPartner and could shift the other list. On a list that was still empty the index is -1
    // and nothing is selected until FormActivate loads the values.
    for (QComboBox *box : {CBHTML1, CBHTML2, CBRTF1, CBRTF2}) {
        const int index = box->currentIndex();
        box->clear();
        box->addItems({tx("OrderDate"), tx("OrderProject")});
        box->setCurrentIndex(index);
    }
    m_building = false;
    // Before the first showing this is left to FormShow. Rebuilding the tree in an open dialog
    // loses no choice, because each click has already gone into its switch; the other controls are
    // not reloaded, so unsaved entries stay.
    if (isVisible()) {
        SetWndDescription(tx("ST_1"));
        BuildOutline();
    }
}

void tfrmoptionendlg::showEvent(QShowEvent *event)
{
    TfrmVTDialogfeld::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Loading the values again at that point would overwrite what the user has entered.
    if (event->spontaneous())
        return;
    FormShow();
    FormActivate();
}

void tfrmoptionendlg::FormShow()
{
    SetWndDescription(tx("ST_1"));
    // The group returns null for an id outside 0 to 3; the check mark then stays as it was.
    if (QAbstractButton *b = PosGroup->button(RegistryEintraege.IDInfoFensterPos))
        b->setChecked(true);
    BuildOutline();
}

// Copies the stored values into the controls. It is the counterpart of ControlValues, so a new
// option needs a line in both; only the info window's position is loaded elsewhere, in FormShow.
void tfrmoptionendlg::FormActivate()
{
    const TOptionValues v = OptionValuesFromSettings(RegistryEintraege);
    EditStammHTML->setText(v.stammHTML);
    EditStammRTF->setText(v.stammRTF);
    EditSchablone->setText(v.pfadRTFSchablone);
    CheckBoxTDT->setChecked(v.tipOfTheDay);
    CheckBoxAssi->setChecked(v.assistant);
    CheckBoxAutoUpdates->setChecked(v.autoUpdates);
    SpinThreads->setValue(v.threads);
    SpinTimeOut->setValue(v.timeOut);
    SpinAutoV->setValue(v.autoFillEntries);
    SpinDropDown->setValue(v.dropDownEntries);
    EditProxy->setText(v.proxy);
    EditProxyPort->setText(v.proxyPort);
    EditProxyUser->setText(v.proxyUser);
    EditProxyPasswort->setText(v.proxyPassword);
    // The stored pairs are to appear exactly as they are. Without the flag, setting one list would
    // make SetPartner move the other.
    m_building = true;
    CBHTML1->setCurrentIndex(v.htmlFirstOrder);
    CBHTML2->setCurrentIndex(v.htmlSecondOrder);
    CBRTF1->setCurrentIndex(v.rtfFirstOrder);
    CBRTF2->setCurrentIndex(v.rtfSecondOrder);
    m_building = false;
    CheckBoxProxyVerwenden->setChecked(v.useProxy);
    // The check box sends no clicked signal when set from code, so the dependent controls are
    // switched here. The list has to match the one in CheckBoxProxyVerwendenClick.
    const bool proxyOn = v.useProxy;
    for (QWidget *w : std::initializer_list<QWidget *>{EditProxy, EditProxyPort, EditProxyUser, EditProxyPasswort,
                                                       btnWinEinlesen, btnTonline})
        w->setEnabled(proxyOn);
    CheckBoxInfoFensterZeigen->setChecked(v.infoWindow);
    // Called directly because toggled is sent only on a change: if the box already had the stored
    // state, the radio buttons would otherwise not be adjusted.
    CheckBoxInfoFensterZeigenClick();
    (v.infoWindowMouseSensitive ? RadioMaus : RadioFocus)->setChecked(true);
}

// Rebuilds the message tree from the current switches: three group nodes, and under them one node
// with a check mark for each hint kind that has a switch.
void tfrmoptionendlg::BuildOutline()
{
    m_building = true;
    OvcOutlineMeldungen->clear();
    const QStyle::StandardPixmap images[3] = {QStyle::SP_MessageBoxInformation, QStyle::SP_DialogHelpButton,
                                              QStyle::SP_MessageBoxWarning};
    QTreeWidgetItem *groups[3];
    for (int g = 0; g < 3; ++g) {
        // The group captions are ST_11 to ST_13, so group 2 gets ST_13 and the warning icon. The
        // index g is at the same time the hint class by which the nodes below are sorted in.
        groups[g] = new QTreeWidgetItem(OvcOutlineMeldungen, {m_st.text(QStringLiteral("ST_%1").arg(11 + g))});
        groups[g]->setIcon(0, style()->standardIcon(images[g]));
        // Enabled only: a group can be opened and closed but neither selected nor ticked.
        groups[g]->setFlags(Qt::ItemIsEnabled);
    }
    const StringTable hints(QStringLiteral("detailerklaerung"));
    for (int kind = 1; kind <= kOutlineKinds; ++kind) {
        const THinweis &h = Hinweis(kind);
        const bool *on = HintSwitch(kind);
        // A kind without a switch of its own cannot be turned off and gets no node.
        if (!on)
            continue;
        auto *node = new QTreeWidgetItem(groups[h.hintClass], {hints.text(QLatin1String(h.captionId))});
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        node->setCheckState(0, *on ? Qt::Checked : Qt::Unchecked);
        // Stored after the check mark is set, so during that step the node has no kind yet; one
        // more reason why the handler must be held off by m_building here.
        node->setData(0, kKindRole, kind);
    }
    OvcOutlineMeldungen->expandAll();
    m_building = false;
}

// Writes through the pointer into the switch itself, so the change is in force at once and does
// not wait for OK.
void tfrmoptionendlg::OvcOutlineMeldungenNodeClick(QTreeWidgetItem *node)
{
    if (bool *on = HintSwitch(node->data(0, kKindRole).toInt()))
        *on = node->checkState(0) == Qt::Checked;
}

// Sets the check marks only. Each change sends itemChanged, and the handler then writes the
// switch, so m_building must be off when this is called.
void tfrmoptionendlg::SetAllNodes(bool checked)
{
    for (int g = 0; g < OvcOutlineMeldungen->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = OvcOutlineMeldungen->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            group->child(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
}

void tfrmoptionendlg::Button1Click()
{
    SetAllNodes(true);
}

void tfrmoptionendlg::Button2Click()
{
    SetAllNodes(false);
}

void tfrmoptionendlg::CheckBoxProxyVerwendenClick()
{
    const bool on = CheckBoxProxyVerwenden->isChecked();
    // The choice goes into the settings immediately; the address, port and login wait for OK.
    // ControlValues reads the box again there as well.
    RegistryEintraege.IDProxyVorauswahl = on ? 1 : 0;
    for (QWidget *w : std::initializer_list<QWidget *>{EditProxy, EditProxyPort, EditProxyUser, EditProxyPasswort,
                                                       btnWinEinlesen, btnTonline})
        w->setEnabled(on);
}

void tfrmoptionendlg::btnWinEinlesenClick()
{
    // The fields are emptied before the system is asked. Unless the status is Found, they stay
    // empty and a message tells the user why.
    for (QLineEdit *e : {EditProxy, EditProxyPort, EditProxyUser, EditProxyPasswort})
        e->clear();
    const TSystemProxy proxy = ReadProxy();
    switch (proxy.status) {
    case TSystemProxy::Found:
        // The host comes without a scheme and gets it here, as it does in btnTonlineClick.
        EditProxy->setText(QStringLiteral("http://") + proxy.host);
        EditProxyPort->setText(proxy.port);
        EditProxyUser->setText(proxy.user);
        EditProxyPasswort->setText(proxy.password);
        break;
    case TSystemProxy::NotConfigured:
        showInformation(tx("ST_4"));
        break;
    case TSystemProxy::ReadFailed:
        showInformation(tx("ST_7"));
        break;
    case TSystemProxy::Unopenable:
        showInformation(tx("ST_5"));
        break;
    case TSystemProxy::NoSettings:
        showInformation(tx("ST_6"));
        break;
    }
}

void tfrmoptionendlg::btnTonlineClick()
{
    EditProxy->setText(QStringLiteral("http://") + ProviderProxyHost());
    EditProxyPort->setText(QStringLiteral("80"));
    // User and password are emptied so that no login entered for another proxy is left beside the
    // provider's host.
    EditProxyUser->clear();
    EditProxyPasswort->clear();
}

// Only enables or disables the choice. The radio button that is checked stays checked, so the
// choice is kept and saved even while the info window is off.
void tfrmoptionendlg::CheckBoxInfoFensterZeigenClick()
{
    const bool on = CheckBoxInfoFensterZeigen->isChecked();
    RadioFocus->setEnabled(on);
    RadioMaus->setEnabled(on);
}

void tfrmoptionendlg::ChooseDirClick(QLineEdit *target)
{
    const QString folder = ChooseFolder(this);
    if (folder.isEmpty())
        return;
    target->setText(WithTrailingSlash(folder));
    target->setToolTip(folder);
}

void tfrmoptionendlg::btnChooseFileClick()
{
    const QString current = QFileInfo(EditSchablone->text()).absolutePath();
    // The chooser starts in the folder of the current template if that folder exists, even when
    // the file itself does not. For /data/rtf/report.rtf that is /data/rtf; with an empty field or
    // a missing folder it is the program's own path. The empty field is tested separately because
    // the path of an empty file name means nothing.
    const QString start = !EditSchablone->text().isEmpty() && QFileInfo(current).isDir() ? current
                                                                                          : GlobaleVariablen.ProgrammPfad;
    const QString file = ChooseTemplate(this, start);
    if (!file.isEmpty())
        EditSchablone->setText(file);
}

// Keeps the two order lists of a group in step: after a change in one, the other is set to the
// index that OrderPartnerIndex gives. A negative result means that there is no partner, and the
// other list is left alone.
void tfrmoptionendlg::SetPartner(QComboBox *changed, QComboBox *first, QComboBox *second)
{
    if (m_building)
        return;
    const int partner = OrderPartnerIndex(changed->currentIndex());
    if (partner < 0)
        return;
    // Setting the partner sends its own change signal, which leads straight back into this method.
    // If CBHTML1 was changed and the partner index is 1, CBHTML2 goes to 1, calls SetStammHTML,
    // and the second pass ends at the test above.
    m_building = true;
    (changed == first ? second : first)->setCurrentIndex(partner);
    m_building = false;
}

void tfrmoptionendlg::SetStammHTML(QComboBox *changed)
{
    SetPartner(changed, CBHTML1, CBHTML2);
}

void tfrmoptionendlg::SetStammRTF(QComboBox *changed)
{
    SetPartner(changed, CBRTF1, CBRTF2);
}

// Takes a snapshot of the controls without touching the settings. The message switches are missing
// from it because their clicks have already written them.
TOptionValues tfrmoptionendlg::ControlValues() const
{
    TOptionValues v;
    v.htmlFirstOrder = CBHTML1->currentIndex();
    v.htmlSecondOrder = CBHTML2->currentIndex();
    v.rtfFirstOrder = CBRTF1->currentIndex();
    v.rtfSecondOrder = CBRTF2->currentIndex();
    v.infoWindowPos = PosGroup->checkedId();
    v.infoWindow = CheckBoxInfoFensterZeigen->isChecked();
    v.threads = SpinThreads->value();
    v.timeOut = SpinTimeOut->value();
    v.autoFillEntries = SpinAutoV->value();
    v.dropDownEntries = SpinDropDown->value();
    v.useProxy = CheckBoxProxyVerwenden->isChecked();
    v.proxy = EditProxy->text();
    v.proxyPort = EditProxyPort->text();
    v.proxyUser = EditProxyUser->text();
    v.proxyPassword = EditProxyPasswort->text();
    v.tipOfTheDay = CheckBoxTDT->isChecked();
    v.assistant = CheckBoxAssi->isChecked();
    // The two radio buttons exclude each other, so reading this one is enough; false means
    // RadioFocus.
    v.infoWindowMouseSensitive = RadioMaus->isChecked();
    v.pfadRTFSchablone = EditSchablone->text();
    v.stammRTF = EditStammRTF->text();
    v.stammHTML = EditStammHTML->text();
    v.autoUpdates = CheckBoxAutoUpdates->isChecked();
    return v;
}

void tfrmoptionendlg::btnOKClick()
{
    // Checked before anything is applied, so a rejected port leaves the stored values as they
    // were. The test also runs while the proxy is switched off, and it is what opens the proxy
    // page, index 2, before the focus moves to the field there.
    if (!IsValidProxyPort(EditProxyPort->text())) {
        showError(tx("PortInvalid"));
        PageControl->setCurrentIndex(2);
        EditProxyPort->setFocus();
        return;
    }
    // Applying comes before saving, because SaveSettings is given no values and the dialog's
    // choices reach the settings only through this call.
    ApplyOptionValues(ControlValues(), RegistryEintraege);
    InfoWindowPos = RegistryEintraege.IDInfoFensterPos;
    // The new values stay in force even when the file cannot be written.
    QString why;
    // A failed save is reported with its reason, yet the dialog still closes as accepted.
    if (!SaveSettings(&why))
        showError(Format(tx("SaveFailed"), why));
    accept();
}

// Brings the info window in line with the settings; the main window's Options tool runs it after
// the dialog has gone. The position is set first, so it is up to date before the window is docked.
void ApplyInfoWindowSettings(TfrmVT &window)
{
    InfoWindowPos = RegistryEintraege.IDInfoFensterPos;
    // Switched off means that the window is released, not just hidden; switching it on later
    // creates a new one.
    if (!RegistryEintraege.IDInfoFenster) {
        TfrmInfoFenster::Release();
        return;
    }
    // A window that already exists is used again, so repeated calls do not open a second one. It
    // then gets the description of the window passed in and is docked to it.
    TfrmInfoFenster *info = TfrmInfoFenster::instance() ? TfrmInfoFenster::instance() : TfrmInfoFenster::Create();
    info->show();
    info->SetText(window.WndDescription());
    window.DockInfoWindow();
}

} // namespace vt
