/*
 * Lets the user type, load or import the values of META tags and turns them into META lines. The
 * constructor builds the controls and hands the field pointers to m_data, which the actions then
 * ask to build, save, load or clear the values, while this class handles dialogs, messages, layout
 * and language. Loading and importing start Timer1, whose ticks colour over-long fields red and
 * stop once no field is marked. Results leave as text in MemoAusgabe, as a saved file registered
 * with the host's current project, or through the explorer dialog opened by EinfuegenExecute.
 */
#include "submission/metatagsunit.h"

#include "common/format.h"
#include "common/lists.h"
#include "common/messages.h"
#include "common/textcodec.h"
#include "data/projectdata.h"
#include "shell/filechooser.h"
#include "submission/engine/metatagdaten.h"
#include "submission/engine/metatagimport.h"
#include "submission/importierenunit.h"
#include "submission/metatagdata.h"
#include "submission/metatagexplorer.h"
#include "ui/datebox.h"
#include "ui/fetchurl.h"
#include "ui/helptopic.h"
#include "ui/histeditunit.h"
#include "ui/languagefollow.h"
#include "ui/toolbarkeys.h"
#include "ui/typinglimit.h"
#include "ui/vtkategorien.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLayout>
#include <QRadioButton>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>

namespace vt {

namespace {

const QColor kPageColor(2, 104, 177);
const QColor kFontColor(240, 240, 240);
const QColor kFieldColor(213, 211, 211);

// Left edge of the first field column in pixels; the space before it holds the labels. kRow is the
// distance from one row of fields to the next.
constexpr int kLeft = 125;
constexpr int kRow = 27;
constexpr int kShortLimit = 64;    // longer is marked
constexpr int kLongLimit = 256;    // this long or longer is marked
constexpr int kTypedLimit = 256;

// Sets both role pairs because edits and memos paint with Base and Text, while a combo box without
// an edit line may paint with Button and ButtonText. Setting a role without naming a colour group
// covers active, inactive and disabled alike.
void colourControl(QWidget *w, const QColor &base, const QColor &text)
{
    QPalette p = w->palette();
    for (const auto role : {QPalette::Base, QPalette::Button})
        p.setColor(role, base);
    for (const auto role : {QPalette::Text, QPalette::ButtonText})
        p.setColor(role, text);
    w->setPalette(p);
}

QComboBox *freeCombo(QWidget *parent, const char *name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    // Must come before lineEdit() is used below, since a combo box that is not editable has no
    // line edit and returns null.
    combo->setEditable(true);
    // Enter must not add typed text to the list: FillList carries the chosen index over to another
    // language, which works only while the entries stay those of the string table.
    combo->setInsertPolicy(QComboBox::NoInsert);
    LimitTyping(combo->lineEdit(), kShortLimit); // a longer imported value stays whole, and marked
    return combo;
}

} // namespace

// The page keeps the host as a plain pointer and does not delete it. m_data is a child of the page
// and goes with it.
tfrmmetatags::tfrmmetatags(IMetaTagsHost *host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_data(new TMetaTagData(this))
{
    setObjectName(QStringLiteral("frmMetaTags"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kPageColor);
    p.setColor(QPalette::WindowText, kFontColor);
    setPalette(p);
    // Has to run before the assignments below, because the control pointers have no value until it
    // has created them.
    CreateControls();

    m_data->MTauthor = EditAutor;
    m_data->MTpublisher = EditHerausgeber;
    m_data->MTcopyright = EditCopyright;
    m_data->MTkeywords = MemoKeys;
    m_data->MTdescription = MemoBeschreibung;
    m_data->MTpagetopic = ComboBoxThema;
    m_data->MTaudience = ComboBoxZielgruppe;
    m_data->MTpagetype = ComboBoxSeitentyp;
    m_data->MTrobots = ComboBoxIndizierung;
    m_data->MTexpiresInfo = DateBox1;

    // One check per second. The timer is not started here, as typing is already limited; loading
    // and importing start it.
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &tfrmmetatags::Timer1Timer);

    ChooseImportSource = [this] {
        tfrmmetatagsimportieren dialog(this);
        return dialog.exec() == QDialog::Accepted ? dialog.ItemIndex() : -1;
    };
    ChooseURL = [this] { return AskForURL(QStringLiteral("MT"), this); };
    RunExplorer = [](tfrmmtexplorer &explorer) { explorer.exec(); };
    // Registered after CreateControls, because ApplyLanguage writes to the groups, labels, combo
    // boxes and actions made there.
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

tfrmmetatags::~tfrmmetatags() = default;

QString tfrmmetatags::tx(const char *id) const
{
    return m_st.text(QString::fromLatin1(id));
}

void tfrmmetatags::CreateControls()
{
    grpGenerator = new QGroupBox(this);
    grpGenerator->setObjectName(QStringLiteral("grpGenerator"));
    grpAusgabe = new QGroupBox(this);
    grpAusgabe->setObjectName(QStringLiteral("grpAusgabe"));

    auto history = [this](const char *name, const char *section) {
        auto *edit = new THistoryEdit(grpGenerator);
        edit->setObjectName(QLatin1String(name));
        edit->ConfigureHistory(QLatin1String(section));
        return edit;
    };
    // Tab leaves the memo instead of entering a tab character, so the whole form can be walked
    // through with the keyboard.
    auto memo = [this](const char *name) {
        auto *m = new TLimitedMemo(grpGenerator);
        m->setObjectName(QLatin1String(name));
        m->setTabChangesFocus(true);
        m->SetTypingLimit(kTypedLimit);
        return m;
    };
    EditAutor = history("EditAutor", "MTAutorEdit");
    EditHerausgeber = history("EditHerausgeber", "MTHrsgEdit");
    EditCopyright = history("EditCopyright", "MTCoEdit");
    ComboBoxThema = new TVTKategorien(grpGenerator);
    ComboBoxThema->setObjectName(QStringLiteral("ComboBoxThema"));
    ComboBoxThema->SetDirektAendern(true);
    MemoKeys = memo("MemoKeys");
    MemoBeschreibung = memo("MemoBeschreibung");
    ComboBoxSeitentyp = freeCombo(grpGenerator, "ComboBoxSeitentyp");
    ComboBoxIndizierung = new QComboBox(grpGenerator);
    ComboBoxIndizierung->setObjectName(QStringLiteral("ComboBoxIndizierung"));
    ComboBoxZielgruppe = freeCombo(grpGenerator, "ComboBoxZielgruppe");
    DateBox1 = new TDateBox(grpGenerator);
    DateBox1->setObjectName(QStringLiteral("DateBox1"));
    DateBox1->DatePicker()->setDisplayFormat(QStringLiteral("yyyy-MM-dd")); // short in every language

    // Pairs a field with the string id of its label. The buddy link set below does more than serve
    // the Alt shortcut: FormResize reads it to find out where the label belongs. The ids are
    // string literals, so m_labels can keep the bare pointers. DateBox1 is absent because it
    // carries a title of its own.
    const std::pair<QWidget *, const char *> labelled[] = {
        {EditAutor, "lblAutor"}, {EditHerausgeber, "lblHerausgeber"}, {EditCopyright, "lblCopyright"},
        {ComboBoxThema, "lblThema"}, {MemoKeys, "lblKeys"}, {MemoBeschreibung, "lblBeschreibung"},
        {ComboBoxSeitentyp, "lblSeitentyp"}, {ComboBoxIndizierung, "lblIndizierung"},
        {ComboBoxZielgruppe, "lblZielgruppe"}};
    for (const auto &[control, id] : labelled) {
        auto *label = new QLabel(grpGenerator);
        label->setBuddy(control);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_labels.append({label, id});
        colourControl(control, kFieldColor, Qt::black);
    }

    MemoAusgabe = new QPlainTextEdit(grpAusgabe);
    MemoAusgabe->setObjectName(QStringLiteral("MemoAusgabe"));
    MemoAusgabe->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoAusgabe->setTabChangesFocus(true); // a tab in META lines is of no use; Tab moves on
    // Routes the memo's focus events through eventFilter, which empties the status text on entry.
    MemoAusgabe->installEventFilter(this);
    colourControl(MemoAusgabe, palette().color(QPalette::Button), Qt::black);

    ToolBarMetaTags = new QToolBar(this);
    ToolBarMetaTags->setObjectName(QStringLiteral("ToolBarMetaTags"));
    ToolBarMetaTags->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Creates an action, connects it to the given member function and appends it to the tool bar,
    // so the order of the calls below is the order of the buttons.
    auto action = [this](const char *name, void (tfrmmetatags::*slot)()) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        ToolBarMetaTags->addAction(a);
        return a;
    };
    Speichern = action("Speichern", &tfrmmetatags::SpeichernExecute);
    Laden = action("Laden", &tfrmmetatags::LadenExecute);
    Importieren = action("Importieren", &tfrmmetatags::ImportierenExecute);
    Generieren = action("Generieren", &tfrmmetatags::GenerierenExecute);
    Einfuegen = action("Einfuegen", &tfrmmetatags::EinfuegenExecute);
    TBtnHilfe5 = action("TBtnHilfe5", &tfrmmetatags::TBtnHilfe5Click);
}

// Replaces the entries with those of the active language and keeps the user's choice. A chosen
// entry is carried over by its index, so the lists of all languages must have the same order: with
// index 2 chosen, entry 2 of the new list is shown. Text the user typed is no entry and is put
// back literally.
void tfrmmetatags::FillList(QComboBox *combo, const QString &id)
{
    const int index = combo->currentIndex();
    const QString typed = combo->currentText();
    // An editable combo box can keep an index while its text has been changed, so the text is
    // compared with the entry as well.
    const bool typedOwn = combo->isEditable() && (index < 0 || combo->itemText(index) != typed);
    // Clearing and refilling would otherwise report changes of the selection that the user never
    // made.
    combo->blockSignals(true);
    combo->clear();
    combo->addItems(m_st.text(id).split(QLatin1Char('\n')));
    // Also needed when nothing was chosen: filling an empty combo box makes Qt select the first
    // entry, and -1 undoes that. It empties the edit line too, which is why typed text is set
    // afterwards.
    combo->setCurrentIndex(typedOwn ? -1 : index);
    if (typedOwn)
        combo->setEditText(typed);
    combo->blockSignals(false);
}

void tfrmmetatags::ApplyLanguage()
{
    const int language = LanguageDispatcher::instance().activeLanguage();
    grpGenerator->setTitle(tx("grpGenerator"));
    grpAusgabe->setTitle(tx("grpAusgabe"));
    for (const auto &[label, id] : m_labels)
        label->setText(tx(id));
    FillList(ComboBoxSeitentyp, QStringLiteral("Seitentyp"));
    FillList(ComboBoxIndizierung, QStringLiteral("Indizierung"));
    FillList(ComboBoxZielgruppe, QStringLiteral("Zielgruppe"));
    DateBox1->setTitle(tx("DateBox1"));
    DateBox1->SetItems(tx("DateBoxItems").split(QLatin1Char('\n')));
    DateBox1->UpdateCaptions();
    ComboBoxThema->SetSprache(ListColumnForInterface(language));
    for (THistoryEdit *edit : findChildren<THistoryEdit *>())
        edit->SetLanguage(language);
    const std::pair<QAction *, const char *> actions[] = {{Speichern, "Speichern"}, {Laden, "Laden"},
                                                          {Importieren, "Importieren"}, {Generieren, "Generieren"},
                                                          {Einfuegen, "Einfuegen"}, {TBtnHilfe5, "TBtnHilfe5"}};
    for (const auto &[a, id] : actions) {
        a->setText(tx(id));
        // "Short|Long" hints: the tool tip shows the short part.
        a->setToolTip(tx((QByteArray(id) + "Hint").constData()).section(QLatin1Char('|'), 0, 0));
        // A hint such as "Save|Save the tags to a file" puts the last part in the status bar.
        // Without a bar character, both the tool tip and the status tip get the whole text.
        a->setStatusTip(tx((QByteArray(id) + "Hint").constData()).section(QLatin1Char('|'), -1));
    }
    MakeToolBarKeyboardReady(ToolBarMetaTags);
    // Label widths and button captions have just changed, and the layout depends on both.
    FormResize();
}

void tfrmmetatags::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

// Places the controls by hand from the page size and the current captions. With a width of 800,
// full is 665 and half is 292, so the left column spans 125 to 417 and the right one starts at 487
// or later. Rows begin at 20 + 27 * r; a memo takes two of them, hence the jumps from row 3 to 5
// and from 5 to 7.
void tfrmmetatags::FormResize()
{
    const int W = width();
    const int full = W - 135;
    const int half = full / 2 - 40;
    const int h = 23;
    auto row = [](int r) { return 20 + r * kRow; };
    // The right column starts where it always did, or further right when a
    // label of the interface language needs the room.
    int rightLabel = 0;
    for (const auto &[label, id] : m_labels)
        if (label->buddy() == EditCopyright || label->buddy() == ComboBoxIndizierung)
            rightLabel = std::max(rightLabel, label->fontMetrics().horizontalAdvance(label->text()) + 4);
    // The first value is the normal start of the column, the second leaves room for the wider of
    // the two labels. They are equal at a rightLabel of 57; each pixel beyond that moves the
    // column one pixel to the right and makes its fields narrower.
    const int right = std::max(half + 195, kLeft + half + 8 + rightLabel + 5);
    const int toolBarHeight = ToolBarMetaTags->sizeHint().height();
    ToolBarMetaTags->setGeometry(0, height() - toolBarHeight, W, toolBarHeight);
    // Setting an unchanged geometry causes no resize, so after a change of captions the buttons
    // have to be laid out explicitly.
    if (ToolBarMetaTags->layout()) {
        ToolBarMetaTags->layout()->invalidate();
        ToolBarMetaTags->layout()->activate();
    }

    EditAutor->setGeometry(kLeft, row(0), full, h);
    EditHerausgeber->setGeometry(kLeft, row(1), half, h);
    EditCopyright->setGeometry(right, row(1), W - 10 - right, h);
    ComboBoxThema->setGeometry(kLeft, row(2), full, h);
    MemoKeys->setGeometry(kLeft, row(3), full, 2 * kRow - 4);
    MemoBeschreibung->setGeometry(kLeft, row(5), full, 2 * kRow - 4);
    ComboBoxSeitentyp->setGeometry(kLeft, row(7), half, h);
    ComboBoxIndizierung->setGeometry(right, row(7), W - 10 - right, h);
    ComboBoxZielgruppe->setGeometry(kLeft, row(8), half, h);
    // The choices take the room their captions need in every language; the
    // date gets the rest.
    const int dateLeft = kLeft + half + 10;
    DateBox1->setGeometry(dateLeft, row(8) - 4, W - 10 - dateLeft, 2 * kRow + 12);
    DateBox1->SetButton1Width(DateBox1->Button(0)->sizeHint().width());
    DateBox1->SetButton2Width(DateBox1->Button(1)->sizeHint().width());
    DateBox1->SetButton3Width(DateBox1->Button(2)->sizeHint().width());
    constexpr int pickerWidth = 110;
    QDateEdit *picker = DateBox1->DatePicker();
    DateBox1->SetDatePickerWidth(pickerWidth);
    // The smaller of the two x positions keeps the picker at least 8 pixels away from the right
    // edge of the box, even if that puts it left of the third choice.
    if (picker->x() + pickerWidth + 8 > DateBox1->width()) // a narrow page: the date goes under its choice
        picker->move(std::min(DateBox1->Button(2)->x(), DateBox1->width() - pickerWidth - 8),
                     DateBox1->Button(2)->y() + DateBox1->Button(2)->height() + 2);
    // Row 10 starts at 290, so the group is 304 high. The date box, from 232 to 298, still fits
    // into it.
    const int generatorHeight = row(10) + 14;
    grpGenerator->setGeometry(0, 0, W, generatorHeight);
    const int outputTop = generatorHeight + 4;
    // The output group takes the height left between the fields and the tool bar, but at least 60
    // pixels; on a very low page it therefore reaches under the tool bar. The memo's geometry is
    // derived from this size and has to follow it.
    grpAusgabe->setGeometry(0, outputTop, W, std::max(60, height() - toolBarHeight - outputTop - 4));
    MemoAusgabe->setGeometry(10, 20, grpAusgabe->width() - 20, grpAusgabe->height() - 28);

    // Runs last because it reads the final geometry of the fields. A field starting right of kLeft
    // belongs to the second column, and its label begins 4 pixels after the end of the first one.
    for (const auto &[label, id] : m_labels) {
        const QRect r = label->buddy()->geometry();
        const int labelLeft = r.x() > kLeft ? kLeft + half + 4 : 4;
        label->setGeometry(labelLeft, r.y(), r.x() - 5 - labelLeft, h);
    }
}

void tfrmmetatags::hideEvent(QHideEvent *event)
{
    Timer1.stop();
    QWidget::hideEvent(event);
}

bool tfrmmetatags::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MemoAusgabe && event->type() == QEvent::FocusIn && m_host)
        m_host->SetStatusText(QString()); // MetaTagsEnter
    // The event is passed on, so the memo still receives its focus normally.
    return QWidget::eventFilter(watched, event);
}

// Gives the text of a field whatever its widget class; for an editable combo box that includes
// typed text. Another class yields an empty string, which Timer1Timer would not mark and
// FillFromProject would count as unfilled.
QString tfrmmetatags::ControlText(QWidget *control) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        return memo->toPlainText();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    return {};
}

// m_marked holds the fields shown in red. Nothing happens when the state is unchanged, so the tick
// of every second does not set palettes again and cause repaints. Unmarking restores the colours
// given in CreateControls.
void tfrmmetatags::Mark(QWidget *control, bool marked)
{
    if (marked == m_marked.contains(control))
        return;
    if (marked)
        m_marked.append(control);
    else
        m_marked.removeAll(control);
    colourControl(control, marked ? QColor(Qt::red) : kFieldColor, marked ? QColor(Qt::white) : QColor(Qt::black));
}

bool tfrmmetatags::IsMarked(QWidget *control) const
{
    return m_marked.contains(control);
}

// Marks what exceeds the limits and unmarks what has been shortened since the last tick. The
// limits differ at the edge: 64 characters in a short field pass and 65 are marked, while a memo
// passes with 255 and is marked at 256.
void tfrmmetatags::Timer1Timer()
{
    // The casts give the list one element type; the pointers have different classes, from which
    // the loop could not deduce one.
    for (QWidget *control : {static_cast<QWidget *>(EditAutor), static_cast<QWidget *>(EditHerausgeber),
                             static_cast<QWidget *>(EditCopyright), static_cast<QWidget *>(ComboBoxThema),
                             static_cast<QWidget *>(ComboBoxSeitentyp), static_cast<QWidget *>(ComboBoxZielgruppe),
                             static_cast<QWidget *>(ComboBoxIndizierung)})
        Mark(control, ControlText(control).size() > kShortLimit);
    for (QPlainTextEdit *memo : {MemoKeys, MemoBeschreibung})
        Mark(memo, memo->toPlainText().size() >= kLongLimit);
    // While a field is marked the ticks go on, so the red disappears within about a second after
    // the user has shortened the text.
    if (m_marked.isEmpty())
        Timer1.stop();
}

// The output is emptied first, so when BuildTags returns false no lines of an earlier run remain.
void tfrmmetatags::GenerierenExecute()
{
    MemoAusgabe->clear();
    QStringList lines;
    if (m_data->BuildTags(lines))
        MemoAusgabe->setPlainText(lines.join(QLatin1Char('\n')));
}

// Cancelling the dialog changes nothing. A save that fails without an error text ends silently,
// and in either failing case the project is left alone.
void tfrmmetatags::SpeichernExecute()
{
    const QString name = m_host->FileChooser().SaveFile(this, tx("IDS_779"), tx("IDS_780"), QStringLiteral("mtg"));
    if (name.isEmpty())
        return;
    QString error;
    if (!m_data->SetFileName(name, &error)) {
        showError(error);
        return;
    }
    if (!m_data->SaveToFile(&error)) {
        if (!error.isEmpty())
            showError(Format(tx("ST_9"), name, error));
        return;
    }
    // The project learns of the file only once it exists, and only once.
    TVTProjectData *project = m_host->CurrentProject();
    if (!project)
        return;
    // Entries are compared by absolute path as exact strings, the same form that is added below.
    // Saving again to a listed file therefore neither adds an entry nor sets Geaendert.
    const QString path = QFileInfo(name).absoluteFilePath();
    for (int i = 0; i < project->TextFiles.Count(); ++i)
        if (project->TextFiles.GetItem(i).FilePath == path)
            return;
    project->TextFiles.Add({QFileInfo(name).fileName(), path});
    project->Geaendert = true;
}

void tfrmmetatags::LadenExecute()
{
    const QString name = m_host->FileChooser().OpenFile(this, tx("IDS_781"), tx("IDS_780"), QString());
    if (name.isEmpty())
        return;
    QString error;
    if (!m_data->SetFileName(name, &error)) {
        showError(error);
        return;
    }
    if (!m_data->LoadFromFile(&error) && !error.isEmpty())
        showError(Format(tx("ST_8"), name, error));
    // Runs after a failed load too; if nothing is over-long, the first tick stops the timer again.
    Timer1.start(); // a loaded value may be over-long
}

void tfrmmetatags::ImportierenExecute()
{
    // A function that has been emptied counts like Cancel. Source 0 is valid, hence the test for
    // >= 0.
    const int source = ChooseImportSource ? ChooseImportSource() : -1;
    if (source >= 0)
        ImportFrom(source);
}

// Sources: 0 the current project, 1 the first project of a chosen file, 2 a file read as text, 3 a
// page fetched by URL. The first two go through FillFromProject, the others hand their lines to
// m_data. Another number does no more than clear the data.
void tfrmmetatags::ImportFrom(int source)
{
    m_data->Clear();
    switch (source) {
    case 0:
        FillFromProject(m_host->CurrentProject());
        break;
    case 1: {
        const QString name = m_host->FileChooser().OpenFile(this, tx("ST_3"), tx("ST_4"), QString());
        if (name.isEmpty())
            return;
        TVTProjectContainer container;
        container.FileName = name;
        QString error;
        if (!container.Load(&error)) {
            // A file of no known format was already reported by the reader.
            if (!QFileInfo(name).isReadable())
                showError(Format(tx("ST_8"), name, error));
            return;
        }
        if (container.Count() == 0) {
            showError(Format(tx("ST_7"), name));
            return;
        }
        // The container is local to this case, so the project must be used before the block ends;
        // FillFromProject keeps no pointer to it.
        FillFromProject(&container.GetItem(0));
        break;
    }
    case 2: {
        const QString name = m_host->FileChooser().OpenFile(this, tx("IDS_777"), tx("IDS_778"), QString());
        if (name.isEmpty())
            return;
        QByteArray bytes;
        QString why;
        if (!ReadMetaTagFile(name, bytes, &why)) {
            showError(Format(tx("ST_8"), name, why));
            return;
        }
        m_data->LoadFromLines(SplitTextLines(decodeText(bytes)));
        // FillFromProject starts the timer itself; the sources that load lines have to do it here.
        Timer1.start();
        break;
    }
    case 3: {
        const QString url = ChooseURL ? ChooseURL() : QString();
        if (url.trimmed().isEmpty())
            return;
        QStringList lines;
        int status = 0;
        QString reason, networkError;
        if (FetchURL(false, url.trimmed(), QString(), QString(), &lines, status, reason, &networkError)) {
            m_data->LoadFromLines(lines);
            Timer1.start();
        } else {
            // Without a reply there is no status to name: what failed is said instead.
            const QString why = status == 0 ? networkError : Format(tx("ST_6"), status, reason);
            showError(tx("ST_5") + QLatin1Char('\r') + why);
        }
        break;
    }
    default: break;
    }
}

// Copies the values the project has into the fields. An empty value leaves its field as it is, so
// the result can mix old and new content. A null project is ignored.
void tfrmmetatags::FillFromProject(TVTProjectData *Project)
{
    if (!Project)
        return;
    const QList<QWidget *> tagged = {EditAutor, EditHerausgeber, EditCopyright, ComboBoxThema, MemoKeys,
                                     MemoBeschreibung, ComboBoxSeitentyp, ComboBoxIndizierung, ComboBoxZielgruppe};
    // Fields holding nothing but white space count as empty, and the date is not looked at. If
    // something is filled in, the user must agree first, with No as the default answer.
    const bool filled = std::any_of(tagged.begin(), tagged.end(),
                                    [this](QWidget *w) { return !ControlText(w).trimmed().isEmpty(); });
    if (filled && askUser(MsgType::Confirmation, tx("ST_1"), MsgYes | MsgNo, MsgNo) != MsgYes)
        return;

    const TDetailsMetaValues v = MetaValuesFromDetails(Project->ProjektDetails);
    if (!v.Author.isEmpty())
        EditAutor->setText(v.Author);
    if (!v.Publisher.isEmpty())
        EditHerausgeber->setText(v.Publisher);
    if (!v.Copyright.isEmpty())
        EditCopyright->setText(v.Copyright);
    if (v.Category > 0)
        ComboBoxThema->SetKategorieID(v.Category);
    if (!v.Keywords.isEmpty())
        MemoKeys->setPlainText(v.Keywords);
    if (!v.Description.isEmpty())
        MemoBeschreibung->setPlainText(v.Description);
    // Here 0 is a valid choice, the first entry of the list, and a negative number means none; for
    // the category above, 0 already means none.
    if (v.PageType >= 0)
        ComboBoxSeitentyp->setCurrentIndex(v.PageType);

    // Details longer than a tag allows are kept whole and marked.
    Timer1.start();
    // When the project had nothing to offer, the user can go straight to section 1; Yes is the
    // default.
    if (!v.Any() && askUser(MsgType::Confirmation, tx("ST_2"), MsgYes | MsgNo, MsgYes) == MsgYes)
        m_host->ShowSection(1);
}

// The dialog lives on the stack and is gone when this returns, so RunExplorer has to finish its
// work before it does. It opens on the project's text files if there are any, otherwise on the
// folder view.
void tfrmmetatags::EinfuegenExecute()
{
    tfrmmtexplorer explorer(window(), ExplorerVolumes);
    TVTProjectData *project = m_host->CurrentProject();
    const bool hasFiles = project && project->TextFiles.Count() > 0;
    if (project)
        explorer.SetProjectFiles(project->TextFiles);
    explorer.SetSourceKind(hasFiles ? 1 : 0);
    RunExplorer(explorer);
}

void tfrmmetatags::TBtnHilfe5Click()
{
    ShowHelpTopic(740);
}

} // namespace vt
