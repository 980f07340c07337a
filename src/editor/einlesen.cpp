/*
 * Edits one stored search service and links the fields of its online submission form to the
 * database. FormShow copies a record into the widgets; storeRecord compares them with the copy in
 * m_service and writes only real changes, and postRecord wraps it with a message. The page is
 * fetched to a file per service, LoadFormFile lists its forms, ChooseForm picks one, and
 * AnalyseFormHeader fills m_analysis, from which the field and category steps work. The flags
 * m_loading, m_posting and m_fetching keep signals and events from starting a save, a message or a
 * fetch inside another.
 */
#include "editor/einlesen.h"

#include "common/globvars.h"
#include "common/lists.h"
#include "common/messages.h"
#include "common/regularfile.h"
#include "common/net/failuretext.h"
#include "common/net/http.h"
#include "common/safefile.h"
#include "common/stringtable.h"
#include "common/textcodec.h"
#include "editor/editform.h"
#include "editor/engine/editordatabase.h"
#include "editor/engine/editorsettings.h"
#include "editor/httptestform.h"
#include "editor/kategoriendialog.h"
#include "editor/shellopen.h"
#include "editor/vendrelhelp.h"
#include "submission/engine/filtercountries.h"
#include "ui/newwait.h"
#include "ui/tabkeys.h"
#include "ui/toolbarkeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace vt::editor {

namespace {

// The largest submission page the editor fetches.
constexpr qint64 kMaxPageBytes = 8 * 1024 * 1024;

// The stored letters, in the order of the entries of m_kindBox: the index translates both ways, so
// entry 1, "Verzeichnis (Directory)", is stored as "V". Reordering one list without the other
// would change the meaning of stored records.
const QStringList kKinds = {QStringLiteral("S"), QStringLiteral("V"), QStringLiteral("A")};
// Same rule for MethodBox: entry 0 is "G", entry 1 is "P". ParameterUebernehmenExecute also uses
// this list to decide which method it accepts.
const QStringList kMethods = {QStringLiteral("G"), QStringLiteral("P")};

// The field has no parent yet; the layout it is added to gives it one, and with it an owner.
QLineEdit *lineEdit(bool readOnly = false)
{
    auto *edit = new QLineEdit;
    edit->setReadOnly(readOnly);
    return edit;
}

// Tells "no number" from 0: " 12 " gives 12, while an empty text, "12a" or a value beyond int
// gives no value. No message appears for a text that can't be read.
std::optional<int> optionalNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The way back for the window: a missing value becomes an empty field, which optionalNumber reads
// as missing again.
QString numberText(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QString();
}

// The values of a service the window edits.
bool sameEdits(const ServiceRecord &a, const ServiceRecord &b)
{
    // std::tie holds references, so the records are taken by reference and must outlive the
    // comparison. A new field of the window has to be added to this list as well: storeRecord
    // would otherwise see no change and not write it.
    const auto edits = [](const ServiceRecord &s) {
        return std::tie(s.Name, s.URL, s.ManuellURL, s.Action, s.Parameter1, s.FormName, s.FormNumber, s.AufnahmeMin,
                        s.AufnahmeMax, s.Land, s.Bemerkung, s.KostetGeld, s.NurManuell, s.Ref, s.Kategorie, s.Methode,
                        s.Bewertung, s.Status);
    };
    return edits(a) == edits(b);
}

// Taking away only the editable flag leaves the cell selectable. The table that receives the item
// owns it.
QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The last argument makes No the preset answer, so a hasty Return overwrites nothing.
bool confirmOverwrite()
{
    return askUser(MsgType::Confirmation,
                   QStringLiteral("Dieser Befehl überschreibt die Datenbank-Einträge mit den neuen Werten (der Vorgang "
                                  "kann nicht rückgängig gemacht werden). Fortfahren?"),
                   MsgYes | MsgNo, MsgNo)
        == MsgYes;
}

// As in confirmOverwrite, No is preset and anything but Yes counts as a refusal.
bool confirmDelete()
{
    return askUser(MsgType::Confirmation, QStringLiteral("Löschen kann nicht mehr widerrufen werden! Trotzdem löschen?"),
                   MsgYes | MsgNo, MsgNo)
        == MsgYes;
}

// The "Feld in VT" column: drawn as a drop-down, edited in one.
class FieldNumberDelegate : public QStyledItemDelegate
{
public:
    // The delegate knows no field data. It reports a choice through the callback, which in this
    // window leads to SetFieldNumber.
    FieldNumberDelegate(std::function<void(int row, int number)> choose, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_choose(std::move(choose))
    {
    }

    // The labels are added in the order of FieldNumberLabels, so the index in the box is the field
    // number itself.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->addItems(FieldNumberLabels());
        // A choice takes effect at once, not only when the cell is left.
        auto *self = const_cast<FieldNumberDelegate *>(this);
        // commitData is a signal of the delegate and not const, while createEditor is; hence the
        // cast above. Emitting it makes the view call setModelData while the drop-down is still
        // open.
        connect(box, &QComboBox::activated, self, [self, box] { emit self->commitData(box); });
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The number comes from the user role, where showFieldNumber puts it, and not from the
        // label shown in the cell.
        static_cast<QComboBox *>(editor)->setCurrentIndex(index.data(Qt::UserRole).toInt());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // Writes nothing to the model directly. The callback changes the analysis first and then
        // the cell, so the two can't drift apart. The view may call this again when the editor
        // closes; the same number is then set once more.
        m_choose(index.row(), static_cast<QComboBox *>(editor)->currentIndex());
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Paints the look of a closed combo box without creating a widget for each row. The frame
        // and the label are two separate drawing steps of the style.
        QStyleOptionComboBox box;
        box.rect = option.rect;
        box.palette = option.palette;
        // The cell's own state, such as selected or focused, is kept and enabled is added to it.
        box.state = option.state | QStyle::State_Enabled;
        box.currentText = index.data().toString();
        box.frame = true;
        const QWidget *widget = option.widget;
        // The view's style comes first so that the cell matches its surroundings; an option
        // without a widget falls back to the application's style.
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawComplexControl(QStyle::CC_ComboBox, &box, painter, widget);
        style->drawControl(QStyle::CE_ComboBoxLabel, &box, painter, widget);
    }

private:
    std::function<void(int, int)> m_choose;
};

// Return on a row of the field table opens its "Feld in VT" drop-down; in
// the drop-down it takes the choice and closes it again.
class ReturnEditsFieldNumber : public QObject
{
public:
    // The table is both the parent and the watched object, so the filter lives exactly as long as
    // it is needed.
    explicit ReturnEditsFieldNumber(QTableWidget *table)
        : QObject(table)
        , m_table(table)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The focus test matters while a drop-down is open: the focus is then in the editor, and a
        // key that reaches the table from there must not open the editor again.
        if (event->type() != QEvent::KeyPress || !m_table->hasFocus())
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key != Qt::Key_Return && key != Qt::Key_Enter) || m_table->currentRow() < 0)
            return false;
        // Column 0 is opened whichever column is current. Returning true afterwards keeps the
        // table from handling the key as well.
        m_table->edit(m_table->model()->index(m_table->currentRow(), 0));
        return true;
    }

private:
    QTableWidget *m_table;
};

// The options of the service editor.
class TfrmOptionen : public QDialog
{
public:
    // Shows the current options but changes none of them: the caller reads the three public
    // widgets after OK, while the dialog still exists. Cancelling therefore needs no undo.
    explicit TfrmOptionen(QWidget *parent)
        : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Optionen"));
        auto *layout = new QVBoxLayout(this);
        auto *tabs = new QTabWidget;
        auto *page = new QWidget;
        auto *form = new QFormLayout(page);
        browser = new QCheckBox(QStringLiteral("Beim Einlesen autom. in &Browser laden"));
        browser->setChecked(EditorOpts.IDBrowser);
        form->addRow(browser);
        website = new QLineEdit(EditorOpts.TestWebsite);
        email = new QLineEdit(EditorOpts.TestEmail);
        auto *testPage = new QWidget;
        auto *testForm = new QFormLayout(testPage);
        testForm->addRow(QStringLiteral("Test-&Website:"), website);
        testForm->addRow(QStringLiteral("Test-&E-Mail:"), email);
        tabs->addTab(page, QStringLiteral("Einlesen"));
        tabs->addTab(testPage, QStringLiteral("Testübertragung"));
        layout->addWidget(tabs);
        auto *buttons = new QHBoxLayout;
        auto *ok = new QPushButton(QStringLiteral("&OK"));
        auto *cancel = new QPushButton(QStringLiteral("&Abbruch"));
        auto *help = new QPushButton(QStringLiteral("&Hilfe"));
        connect(help, &QPushButton::clicked, this, [] { ShowVendrelHelp(kHelpServiceEditor); });
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addSpacing(10);
        buttons->addWidget(cancel);
        buttons->addSpacing(10);
        buttons->addWidget(help);
        buttons->addStretch();
        layout->addLayout(buttons);
        // Return confirms here, unlike in the service window, where automatic defaults are
        // switched off.
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    QCheckBox *browser;
    QLineEdit *website;
    QLineEdit *email;
};

} // namespace

TfrmEinlesen::TfrmEinlesen(TDatenmodul &database, THttpTestForm *testForm, TEditForm *editor, QWidget *parent)
    : QDialog(parent)
    , m_db(database)
    , m_testForm(testForm)
    , m_editor(editor)
{
    setWindowTitle(QStringLiteral("Suchdienst einlesen und bearbeiten"));
    setObjectName(QStringLiteral("frmEinlesen"));
    // Has to come before the loop below, which reaches only buttons that are already children of
    // the window.
    buildUi();
    // No button is the dialog's default: Return in a field or a grid runs none.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    InstallHelpKey(this, kHelpServiceEditor);
    resize(1100, 800);
}

// One file per service number: 12 gives "ManuellURLDateien/12.html" below the user's database
// folder. The folder is joined without a separator, so its text has to end in one.
QString TfrmEinlesen::CacheFilePath(int nr)
{
    return UserDatabaseFolder() + QStringLiteral("ManuellURLDateien/%1.html").arg(nr);
}

// Stacks the record, the stored rows and the form analysis in one vertical splitter. The panels
// are created here once; FormShow only refills them for another service.
void TfrmEinlesen::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    auto *vertical = new QSplitter(Qt::Vertical);
    vertical->addWidget(buildRecordPanel());
    vertical->addWidget(buildDatabaseGrids());
    auto *bottom = new QSplitter(Qt::Horizontal);
    bottom->addWidget(buildFormPanel());
    bottom->addWidget(buildFieldPanel());
    bottom->setStretchFactor(1, 2);
    bottom->setSizes({420, 680});
    vertical->addWidget(bottom);
    vertical->setStretchFactor(2, 3);
    layout->addWidget(vertical, 1);
    // The part that setFetching disables. The status line lies outside it and so stays in its
    // normal look while a page is fetched.
    m_body = vertical;
    auto *status = new QHBoxLayout;
    Status0 = new QLabel;
    Status0->setMinimumWidth(400);
    // Service names and file paths are shown here. As plain text, a "<" or "&" in them appears as
    // it is and isn't read as markup.
    Status0->setTextFormat(Qt::PlainText);
    Status1 = new QLabel;
    Status1->setTextFormat(Qt::PlainText);
    status->addWidget(Status0, 2);
    status->addWidget(Status1, 1);
    layout->addLayout(status);
}

QWidget *TfrmEinlesen::buildRecordPanel()
{
    auto *box = new QGroupBox;
    auto *grid = new QGridLayout(box);
    // The click handler keeps the field, not its text, so it opens the address typed at that
    // moment, saved or not.
    auto openButton = [this](QLineEdit *edit, const QString &caption) {
        auto *button = new QPushButton(caption);
        button->setToolTip(QStringLiteral("Adresse im Browser öffnen"));
        connect(button, &QPushButton::clicked, this, [this, edit] { OpenWithShell(this, edit->text()); });
        return button;
    };
    m_nrEdit = lineEdit(true);
    NameEdit = lineEdit();
    UrlEdit = lineEdit();
    ManuellUrlEdit = lineEdit();
    ServiceActionEdit = lineEdit();
    ParameterEdit = lineEdit();
    m_formNameEdit = lineEdit();
    m_formNumberEdit = lineEdit();
    m_minEdit = lineEdit();
    m_maxEdit = lineEdit();
    RemarkEdit = lineEdit();
    LandBox = new QComboBox;
    LandBox->setEditable(true); // a code the table lacks stays as stored
    LandBox->addItem(QString());
    // The codes orvanta knows a country and a flag for.
    for (int row = 1; row <= kFilterCountryCount; ++row) {
        const QString code = FilterCountryCode(row);
        // Several rows may carry the same code; only the first is listed, and its name becomes the
        // tool tip. Rows without a code are left out.
        if (!code.isEmpty() && LandBox->findText(code) < 0) {
            LandBox->addItem(code);
            LandBox->setItemData(LandBox->count() - 1, FilterCountryName(row, ListGerman), Qt::ToolTipRole);
        }
    }
    LandBox->setToolTip(QStringLiteral("Land, in dem die Engine steht"));
    m_costsBox = new QCheckBox(QStringLiteral("Kostenpfl&ichtig"));
    m_manualBox = new QCheckBox(QStringLiteral("Nur &manuelles Eintragen"));
    m_refBox = new QCheckBox(QStringLiteral("Adresse als Re&ferer senden"));
    int row = 0;
    // Each call takes one grid row: label in column 0, field in column 1 and the optional button
    // in column 2. The counter is used further on, when the check boxes and the choices are placed
    // below.
    auto add = [&](const QString &label, QWidget *widget, QWidget *extra = nullptr) {
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(widget, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    add(QStringLiteral("Nr.:"), m_nrEdit);
    add(QStringLiteral("Name des Suchdiensts"), NameEdit);
    add(QStringLiteral("URL der Startseite:"), UrlEdit, openButton(UrlEdit, QStringLiteral("→ Start&seite")));
    add(QStringLiteral("Anmeldeseite:"), ManuellUrlEdit, openButton(ManuellUrlEdit, QStringLiteral("→ Anmeld&eseite")));
    add(QStringLiteral("Action-URL:"), ServiceActionEdit, openButton(ServiceActionEdit, QStringLiteral("→ Action-&URL")));
    add(QStringLiteral("Feste Parameter:"), ParameterEdit);
    // Second column of fields.
    int right = 0;
    // Counts its rows separately and fills columns 3 and 4, so these fields stand beside the ones
    // on the left. Six calls here match six on the left; more calls here would run into the
    // full-width rows below.
    auto addRight = [&](const QString &label, QWidget *widget) {
        grid->addWidget(new QLabel(label), right, 3);
        grid->addWidget(widget, right, 4);
        ++right;
    };
    addRight(QStringLiteral("Formular-Name:"), m_formNameEdit);
    addRight(QStringLiteral("Formular-Nr.:"), m_formNumberEdit);
    addRight(QStringLiteral("Aufnahme min.:"), m_minEdit);
    addRight(QStringLiteral("Aufnahme max.:"), m_maxEdit);
    addRight(QStringLiteral("Land:"), LandBox);
    addRight(QStringLiteral("Bemerkung:"), RemarkEdit);
    // The order has to match kKinds.
    m_kindBox = new QComboBox;
    m_kindBox->addItems({QStringLiteral("Suchmaschine (Engine)"), QStringLiteral("Verzeichnis (Directory)"),
                         QStringLiteral("Sonstiges")});
    // The order has to match kMethods.
    MethodBox = new QComboBox;
    MethodBox->addItems({QStringLiteral("Get"), QStringLiteral("Post")});
    // The index is the stored rating: 0 stars is 0, the top entry is 4. A further entry also needs
    // a higher bound in loadRecord.
    m_ratingBox = new QComboBox;
    m_ratingBox->addItems({QStringLiteral("0 Sterne - unwichtig"), QStringLiteral("1 Stern - Nicht sehr wichtig"),
                           QStringLiteral("2 Sterne - Wichtig"), QStringLiteral("3 Sterne - Sehr wichtig"),
                           QStringLiteral("4 Sterne - Top-Suchdienst")});
    // The index is the stored status, 0 to 5. HTMLVomWebExecute relies on it: it sets 2,
    // "Deaktiviert - fehlerhaft", after an HTTP error.
    m_statusBox = new QComboBox;
    m_statusBox->addItems({QStringLiteral("OK - Funktioniert"), QStringLiteral("Deaktiviert - unseriös"),
                           QStringLiteral("Deaktiviert - fehlerhaft"),
                           QStringLiteral("Deaktiviert - vom Betreiber gewünscht"),
                           QStringLiteral("Deaktiviert - temporär Status unklar"),
                           QStringLiteral("Deaktiviert - z.B META-Suchdienst")});
    auto *choices = new QHBoxLayout;
    for (auto [label, box] : {std::pair{QStringLiteral("Kategorie:"), m_kindBox}, {QStringLiteral("Methode:"), MethodBox},
                              {QStringLiteral("Bewertung:"), m_ratingBox}, {QStringLiteral("Status:"), m_statusBox}}) {
        choices->addWidget(new QLabel(label));
        choices->addWidget(box);
        // activated comes only from the user's choice. setCurrentIndex, as called by loadRecord
        // and after a fetch, doesn't send it and so starts no save.
        connect(box, &QComboBox::activated, this, [this] { postRecord(); });
    }
    choices->addStretch();
    auto *checks = new QHBoxLayout;
    checks->addWidget(m_costsBox);
    checks->addWidget(m_manualBox);
    checks->addWidget(m_refBox);
    checks->addStretch();
    // Both rows span all five columns. Six fields were added on the left, so this is row 6 and the
    // choices follow in row 7.
    grid->addLayout(checks, row++, 0, 1, 5);
    grid->addLayout(choices, row++, 0, 1, 5);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(4, 2);

    // editingFinished comes on Return and when the focus leaves, but not from setText. Methods
    // that fill these fields themselves therefore call postRecord afterwards.
    for (QLineEdit *edit : {NameEdit, UrlEdit, ManuellUrlEdit, ServiceActionEdit, ParameterEdit, m_formNameEdit,
                            m_formNumberEdit, m_minEdit, m_maxEdit, RemarkEdit})
        connect(edit, &QLineEdit::editingFinished, this, [this] { postRecord(); });
    // Land is saved when a code is chosen or the field is left, never while
    // a code is typed: a refused save would open its message at every letter.
    // Return both chooses a code and ends the editing: one save for both.
    const auto postLand = [this] {
        // The first signal finds false, sets true and queues the save; a second one before the
        // timer fires finds true and queues nothing. The flag is cleared before saving, so a
        // change made during a message can queue a new save.
        if (!std::exchange(m_landPostPending, true))
            QTimer::singleShot(0, this, [this] {
                m_landPostPending = false;
                postRecord();
            });
    };
    connect(LandBox, &QComboBox::activated, this, postLand);
    connect(LandBox->lineEdit(), &QLineEdit::editingFinished, this, postLand);
    // toggled is also sent by setChecked when the state changes. While loadRecord fills the
    // window, m_loading keeps these signals from saving a half-filled record.
    for (QCheckBox *check : {m_costsBox, m_manualBox, m_refBox})
        connect(check, &QCheckBox::toggled, this, [this] { postRecord(); });
    return box;
}

// Two views of what the database holds for the service, not of the form being analysed. Their
// cells are read-only, and refreshDbGrids fills them again after each action that changes the
// rows.
QWidget *TfrmEinlesen::buildDatabaseGrids()
{
    auto *splitter = new QSplitter(Qt::Horizontal);
    auto *fields = new QGroupBox(QStringLiteral("Felder des Suchdiensts"));
    auto *fieldLayout = new QVBoxLayout(fields);
    DbFieldGrid = new QTableWidget(0, 2);
    DbFieldGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Feld-Nr. in VT"), QStringLiteral("Feldname in Suchdienst/max. Länge")});
    DbFieldGrid->horizontalHeader()->setStretchLastSection(true);
    DbFieldGrid->setColumnWidth(0, 110);
    DbFieldGrid->verticalHeader()->hide();
    KeepTabOutOfGrid(DbFieldGrid);
    fieldLayout->addWidget(DbFieldGrid);
    auto *deleteFields = new QPushButton(QStringLiteral("Aktuelle Felder der Datenbank lösche&n"));
    connect(deleteFields, &QPushButton::clicked, this, &TfrmEinlesen::DBFelderLoeschenExecute);
    fieldLayout->addWidget(deleteFields);

    auto *categories = new QGroupBox(QStringLiteral("Kategorien des Suchdiensts"));
    auto *categoryLayout = new QVBoxLayout(categories);
    DbCategoryGrid = new QTableWidget(0, 2);
    DbCategoryGrid->setHorizontalHeaderLabels({QStringLiteral("Kategorie-Nr. in VT"), QStringLiteral("Kategorie in Suchdienst")});
    DbCategoryGrid->horizontalHeader()->setStretchLastSection(true);
    DbCategoryGrid->setColumnWidth(0, 140);
    DbCategoryGrid->verticalHeader()->hide();
    KeepTabOutOfGrid(DbCategoryGrid);
    categoryLayout->addWidget(DbCategoryGrid);
    auto *row = new QHBoxLayout;
    auto *deleteCategories = new QPushButton(QStringLiteral("Kategorien l&öschen"));
    deleteCategories->setToolTip(QStringLiteral("Alle Kategorien des Suchdiensts löschen"));
    connect(deleteCategories, &QPushButton::clicked, this, &TfrmEinlesen::KatLoeschenExecute);
    auto *strip = new QPushButton(QStringLiteral("Te&xt entfernen:"));
    strip->setToolTip(QStringLiteral("Den Text aus allen Kategorien des Suchdiensts entfernen"));
    connect(strip, &QPushButton::clicked, this, &TfrmEinlesen::TextInKatLoeschenExecute);
    StripEdit = new QLineEdit;
    row->addWidget(deleteCategories);
    row->addWidget(strip);
    row->addWidget(StripEdit, 1);
    categoryLayout->addLayout(row);
    splitter->addWidget(fields);
    splitter->addWidget(categories);
    return splitter;
}

QWidget *TfrmEinlesen::buildFormPanel()
{
    auto *box = new QGroupBox(QStringLiteral("Daten aus der HTML-Datei"));
    auto *layout = new QVBoxLayout(box);
    auto *tools = new QToolBar;
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *tools2 = new QToolBar;
    tools2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Takes a method of the window or a lambda as the slot. The object name is given apart from
    // the caption, so the tool can be found even when its caption changes.
    auto add = [this](QToolBar *bar, const char *name, const QString &caption, const QString &hint, auto slot) {
        QAction *action = bar->addAction(caption, this, slot);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(hint);
        return action;
    };
    add(tools, "HTMLVomWeb", QStringLiteral("Vom &Web einlesen"),
        QStringLiteral("Das Anmeldeformular des Suchdienst vom Web (erneut) einlesen"), &TfrmEinlesen::HTMLVomWebExecute);
    add(tools, "HTMLEinlesen", QStringLiteral("&Analysieren"),
        QStringLiteral("Zuvor eingelesenes Anmeldeformular des Suchdienst analysieren"), &TfrmEinlesen::HTMLEinlesenExecute);
    // Wrapped in a lambda because the method takes a path, which the action's signal can't supply.
    // Without one it asks for the file.
    add(tools, "HtmlDatei", QStringLiteral("&Lokale Datei"), QStringLiteral("Lokale HTML-Datei analysieren"),
        [this] { HtmlDateiExecute(); });
    add(tools2, "HtmlImBrowser", QStringLiteral("Im &Browser"),
        QStringLiteral("Übertragenes Anmeldeformular des Suchdienst anzeigen"), &TfrmEinlesen::HtmlImBrowserExecute);
    add(tools2, "HTMLAnzeigen", QStringLiteral("&HTML"), QStringLiteral("HTML-Code des Anmeldeformulars anzeigen"), [this] {
        if (m_analysis.AnalysedText.isEmpty())
            showError(QStringLiteral("Es ist derzeit kein Formular geladen"));
        else
            ShowText(QStringLiteral("HTML-Code"), m_analysis.AnalysedText);
    });
    // Shows the chosen form's section as cut from the page, while the HTML tool shows the text
    // that the analysis worked on.
    add(tools2, "FormularAbschnittZeigen", QStringLiteral("F&ormular"),
        QStringLiteral("HTML-Code des aktuell gewählten Formulars anzeigen"),
        [this] { ShowText(QStringLiteral("Formular"), m_chosenFormText); });
    add(tools2, "NurFelderZeigen", QStringLiteral("Fel&der"), QStringLiteral("Nur die gefundenen Felder anzeigen"),
        [this] { ShowText(QStringLiteral("Felder"), m_analysis.TagTexts.join(QLatin1Char('\n'))); });
    add(tools2, "EinlesenOptionen", QStringLiteral("O&ptionen"), QStringLiteral("Optionen für das Einlesen festlegen"),
        &TfrmEinlesen::EinlesenOptionenExecute);
    // Each tool is a stop of Tab and runs by its Alt letter.
    MakeToolBarKeyboardReady(tools);
    MakeToolBarKeyboardReady(tools2);
    layout->addWidget(tools);
    layout->addWidget(tools2);
    auto *form = new QFormLayout;
    FormBox = new QComboBox;
    // Only a choice made by the user starts ChooseForm. LoadFormFile can thus preselect a single
    // form without overwriting the form name and number of the record.
    connect(FormBox, &QComboBox::activated, this, &TfrmEinlesen::ChooseForm);
    TitleEdit = lineEdit();
    ActionEdit = lineEdit();
    MethodEdit = lineEdit();
    HiddenEdit = lineEdit();
    form->addRow(QStringLiteral("&Vorhandene Formulare:"), FormBox);
    // The window's letters are all taken, and none of these captions holds a
    // free one: the four fields follow the form list (Alt+V) in the Tab order,
    // and their labels do not pretend to a letter.
    form->addRow(new QLabel(QStringLiteral("Dokumenttitel:")), TitleEdit);
    form->addRow(new QLabel(QStringLiteral("Action-URL:")), ActionEdit);
    form->addRow(new QLabel(QStringLiteral("Methode:")), MethodEdit);
    form->addRow(new QLabel(QStringLiteral("Hidden-Parameter:")), HiddenEdit);
    layout->addLayout(form);
    auto *take = new QPushButton(QStringLiteral("Pa&rameter in die Datenbank übernehmen"));
    take->setObjectName(QStringLiteral("ParameterUebernehmen"));
    connect(take, &QPushButton::clicked, this, &TfrmEinlesen::ParameterUebernehmenExecute);
    auto *test = new QPushButton(QStringLiteral("&Testübertragung starten"));
    test->setObjectName(QStringLiteral("TestUebertragung"));
    test->setToolTip(QStringLiteral("Testübertragung mit aktuellen Parametern durchführen"));
    connect(test, &QPushButton::clicked, this, &TfrmEinlesen::TestUebertragungExecute);
    layout->addWidget(take);
    layout->addWidget(test);
    layout->addStretch();
    return box;
}

QWidget *TfrmEinlesen::buildFieldPanel()
{
    auto *box = new QGroupBox(QStringLiteral("Felder des Onlineformulars der Datenbank zuweisen"));
    auto *layout = new QVBoxLayout(box);
    auto *tools = new QHBoxLayout;
    auto button = [this, tools](const QString &caption, const QString &hint, auto slot) {
        auto *b = new QPushButton(caption);
        b->setToolTip(hint);
        connect(b, &QPushButton::clicked, this, slot);
        tools->addWidget(b);
    };
    button(QStringLiteral("Felder s&chätzen"),
           QStringLiteral("Versuchen, die Felder des Anmeldeformular mit Felder in Veltrane! automatisch zu verknüpfen"),
           &TfrmEinlesen::FelderSchaetzenExecute);
    button(QStringLiteral("Felder &übernehmen"), QStringLiteral("Felder in die Datenbank übernehmen"),
           &TfrmEinlesen::FelderUebernehmenExecute);
    button(QStringLiteral("&Kategorien zuweisen"),
           QStringLiteral("Kategorien eines Suchdiensts mit Kategorien in Veltrane! verknüpfen"),
           &TfrmEinlesen::KategorienZuweisenExecute);
    auto *categoryLabel = new QLabel(QStringLiteral("Feld mit Kate&gorien:"));
    tools->addWidget(categoryLabel);
    // Lists only the select fields of the chosen form; AnalyseFormHeader attaches to each entry
    // its position in the whole field list.
    CategoryFieldBox = new QComboBox;
    CategoryFieldBox->setMinimumWidth(120);
    categoryLabel->setBuddy(CategoryFieldBox);
    tools->addWidget(CategoryFieldBox);
    tools->addStretch();
    layout->addLayout(tools);
    // Column 0 is the assignment the user makes. Columns 1 to 6 show what the analysis found, in
    // the order that showFieldTable writes them.
    FieldTable = new QTableWidget(0, 7);
    FieldTable->setHorizontalHeaderLabels({QStringLiteral("Feld in VT"), QStringLiteral("Feldname"),
                                           QStringLiteral("Feldtyp"), QStringLiteral("Max. Länge"), QStringLiteral("Wert"),
                                           QStringLiteral("Größe"), QStringLiteral("Ganze Zeile")});
    FieldTable->horizontalHeader()->setStretchLastSection(true);
    FieldTable->setColumnWidth(0, 170);
    FieldTable->setColumnWidth(1, 130);
    FieldTable->verticalHeader()->hide();
    // The field's number is chosen in the cell's editor (a drop-down): a
    // double click, a click on the cell, F2, Return or typing opens it.
    FieldTable->setItemDelegateForColumn(0, new FieldNumberDelegate(
                                                [this](int row, int number) { SetFieldNumber(row, number); }, FieldTable));
    FieldTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Rows get the height of a combo box, so both the painted and the real drop-down fit into the
    // cell.
    FieldTable->verticalHeader()->setDefaultSectionSize(QComboBox().sizeHint().height());
    // The SelectedClicked trigger needs a cell that is already selected. This connection opens the
    // drop-down on the first click.
    connect(FieldTable, &QTableWidget::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == 0)
            FieldTable->edit(index);
    });
    FieldTable->installEventFilter(new ReturnEditsFieldNumber(FieldTable));
    KeepTabOutOfGrid(FieldTable);
    layout->addWidget(FieldTable, 1);
    return box;
}

// Switches the window to a service. The number is set first because loadRecord and refreshDbGrids
// read it; edits still in the fields are replaced. The cached page is only reported here, not
// read: that waits for the analyse tool.
void TfrmEinlesen::FormShow(int nr)
{
    m_nr = nr;
    loadRecord();
    refreshDbGrids();
    FormBox->clear();
    m_currentFile = CacheFilePath(nr);
    m_localFile = false;
    Status0->setText(QFileInfo::exists(m_currentFile) ? QStringLiteral("DATEI VORHANDEN! ") + m_currentFile
                                                      : QStringLiteral("Keine Datei vorhanden!"));
    Status1->clear();
}

// Modal: returns when the window has closed, by which time reject has saved the record or the user
// has discarded the changes.
void TfrmEinlesen::ShowService(int nr)
{
    FormShow(nr);
    exec();
}

// Escape and the window's close button both end here, so this is the one place that decides
// whether the window may go.
void TfrmEinlesen::reject()
{
    if (m_fetching) { // the fetch ends first; the window closes once it has
        m_closeAfterFetch = true;
        // Only asks the fetch to stop. Its method is still running further down the call stack; it
        // sees m_closeAfterFetch at its end and calls reject again, this time with m_fetching off.
        m_fetchAbort.abort();
        return;
    }
    if (saveBeforeLeaving())
        QDialog::reject();
}

// True means the window may close: the record is stored, unchanged or given up. It calls
// storeRecord directly, since postRecord would return at once while m_posting is set.
bool TfrmEinlesen::saveBeforeLeaving()
{
    // The question takes the focus from the field being edited; that
    // field's own save must not say the same again.
    const QScopedValueRollback posting(m_posting, true);
    // Keep tries the same values again, for instance after a lock on the database is gone. Discard
    // leaves the typed values in the widgets; the next FormShow overwrites them. Stay goes back to
    // the window with them.
    for (;;) {
        QString reason;
        if (storeRecord(&reason))
            return true;
        switch (askAboutTypedValues(QStringLiteral("Der Datensatz konnte nicht gespeichert werden: %1.\n\n"
                                                   "Nochmals speichern? (Nein verwirft die Änderungen, Abbrechen "
                                                   "bleibt im Fenster.)")
                                        .arg(reason))) {
        case TypedValuesChoice::Keep: continue;
        case TypedValuesChoice::Discard: return true;
        case TypedValuesChoice::Stay: return false;
        }
    }
}

// Flag and widgets change together: the disabled body stops input, the flag stops a second fetch
// and makes reject wait.
void TfrmEinlesen::setFetching(bool on)
{
    m_fetching = on;
    m_body->setEnabled(!on);
}

// Fills the widgets from the database and keeps the record in m_service as the state that later
// edits are compared with. A number the database doesn't know gives a default record and so
// default values.
void TfrmEinlesen::loadRecord()
{
    const std::optional<ServiceRecord> service = m_db.Service(m_nr);
    m_service = service.value_or(ServiceRecord());
    const ServiceRecord &s = m_service;
    // Covers all the setters below: storeRecord returns at once while this is set, so no signal
    // can write a mixture of the old and the new record.
    m_loading = true;
    m_nrEdit->setText(QString::number(s.Nr));
    NameEdit->setText(s.Name);
    UrlEdit->setText(s.URL);
    ManuellUrlEdit->setText(s.ManuellURL);
    ServiceActionEdit->setText(s.Action);
    ParameterEdit->setText(s.Parameter1);
    m_formNameEdit->setText(s.FormName);
    m_formNumberEdit->setText(numberText(s.FormNumber));
    m_minEdit->setText(numberText(s.AufnahmeMin));
    m_maxEdit->setText(numberText(s.AufnahmeMax));
    LandBox->setCurrentText(s.Land);
    RemarkEdit->setText(s.Bemerkung);
    m_costsBox->setChecked(s.KostetGeld);
    m_manualBox->setChecked(s.NurManuell);
    m_refBox->setChecked(s.Ref);
    // An unknown letter gives -1 and the box shows no choice; shownRecord then keeps the stored
    // letter. Lower case is accepted: "v" selects entry 1.
    m_kindBox->setCurrentIndex(int(kKinds.indexOf(s.Kategorie.toUpper())));
    MethodBox->setCurrentIndex(int(kMethods.indexOf(s.Methode.toUpper())));
    // The box ends at 4, so a stored 7 is shown as 4; a missing rating shows no choice.
    m_ratingBox->setCurrentIndex(s.Bewertung ? qBound(-1, *s.Bewertung, 4) : -1);
    m_statusBox->setCurrentIndex(qBound(-1, s.Status, 5));
    m_loading = false;
}

// Builds the record as the window shows it, without storing it. It starts from m_service, so
// values the window has no widget for, such as the number, are carried along unchanged.
ServiceRecord TfrmEinlesen::shownRecord() const
{
    ServiceRecord s = m_service;
    // An address is stored trimmed, but one that was read cut and is shown
    // as it was read stays as read: the database keeps its whole value.
    const auto address = [&s](const char *column, const QString &text) {
        // CutTexts holds, by column name, texts that were read shortened. Only when the field
        // still shows exactly that text is it left untrimmed; as soon as the user changes it, it
        // is trimmed like any other.
        const auto cut = s.CutTexts.constFind(QLatin1String(column));
        return cut != s.CutTexts.constEnd() && *cut == text ? text : text.trimmed();
    };
    s.Name = NameEdit->text();
    s.URL = address("URL", UrlEdit->text());
    s.ManuellURL = address("ManuellURL", ManuellUrlEdit->text());
    s.Action = address("Action", ServiceActionEdit->text());
    s.Parameter1 = ParameterEdit->text();
    s.FormName = m_formNameEdit->text();
    // An emptied field or a text that is no number becomes "no value" and is stored as such, here
    // and in the next two lines.
    s.FormNumber = optionalNumber(m_formNumberEdit->text());
    s.AufnahmeMin = optionalNumber(m_minEdit->text());
    s.AufnahmeMax = optionalNumber(m_maxEdit->text());
    s.Land = address("Land", LandBox->currentText());
    s.Bemerkung = RemarkEdit->text();
    s.KostetGeld = m_costsBox->isChecked();
    s.NurManuell = m_manualBox->isChecked();
    s.Ref = m_refBox->isChecked();
    // Index -1 stands for a stored value the box has no entry for. Skipping it keeps that value
    // instead of replacing it; the three boxes below follow the same rule.
    if (m_kindBox->currentIndex() >= 0)
        s.Kategorie = kKinds.at(m_kindBox->currentIndex());
    if (MethodBox->currentIndex() >= 0)
        s.Methode = kMethods.at(MethodBox->currentIndex());
    if (m_ratingBox->currentIndex() >= 0)
        s.Bewertung = m_ratingBox->currentIndex();
    if (m_statusBox->currentIndex() >= 0)
        s.Status = m_statusBox->currentIndex();
    return s;
}

// Returns true without touching the database while the window is being filled, when there is no
// service, or when nothing differs. The reason is written only on failure, and the pointer must
// not be null.
bool TfrmEinlesen::storeRecord(QString *reason)
{
    if (m_loading || m_nr == 0)
        return true;
    const ServiceRecord shown = shownRecord();
    if (sameEdits(shown, m_service))
        return true;
    if (!m_db.UpdateService(shown)) {
        *reason = m_db.LastReason();
        return false;
    }
    // Only after a successful write, so a refused record still counts as changed and the next save
    // tries it again.
    m_service = shown;
    return true;
}

// The save behind the widgets' signals: it shows the reason itself, so callers need only the
// result. False also means that another save is under way, and then no message appears.
bool TfrmEinlesen::postRecord()
{
    if (m_posting)
        return false;
    // The error box takes the focus from the field being edited, which sends editingFinished and
    // lands here again. The guard lasts until the box is closed and so prevents a second message.
    const QScopedValueRollback posting(m_posting, true);
    QString reason;
    if (storeRecord(&reason))
        return true;
    showError(QStringLiteral("Der Datensatz konnte nicht gespeichert werden: %1.").arg(reason));
    return false;
}

// Reads both lists afresh for the current service. Setting the row count drops surplus rows, and
// setItem deletes the item it replaces, so nothing of the previous service remains.
void TfrmEinlesen::refreshDbGrids()
{
    const QList<FieldRow> fields = m_db.Fields(m_nr);
    DbFieldGrid->setRowCount(int(fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        DbFieldGrid->setItem(i, 0, readOnlyItem(QString::number(fields.at(i).FeldNrInZembrat)));
        DbFieldGrid->setItem(i, 1, readOnlyItem(fields.at(i).FeldNameInEngine));
    }
    const QList<CategoryRow> categories = m_db.Categories(m_nr);
    DbCategoryGrid->setRowCount(int(categories.size()));
    for (int i = 0; i < categories.size(); ++i) {
        DbCategoryGrid->setItem(i, 0, readOnlyItem(QString::number(categories.at(i).KategorieNRInZembrat)));
        DbCategoryGrid->setItem(i, 1, readOnlyItem(categories.at(i).KategorieInEngine));
    }
}

// Fetches the submission page into the service's cache file without analysing it. The method stays
// on the stack while events run, so the window may be asked to close in between. Every path
// reaches the end, where the window is enabled again and a postponed close is carried out.
void TfrmEinlesen::HTMLVomWebExecute()
{
    if (m_fetching)
        return;
    // The result isn't needed: if the save fails, the user has seen the message, and the fetch
    // goes on with the address shown in the window.
    postRecord();
    // The page and its result belong to the service the fetch began for,
    // whatever the window shows when it ends.
    const int nr = m_nr;
    const ServiceRecord service = shownRecord();
    // From here on events run (the wait box processes them too).
    m_fetchAbort = net::AbortToken();
    // The window's fields are off meanwhile: the keyboard's place is kept.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    setFetching(true);
    {
        const TextLanguage german(LangGerman); // its Abort button speaks as this window does
        ShowWaitDialog(this, QStringLiteral("Bitte warten..."), QStringLiteral("Daten werden abgerufen."), false, true);
    }
    Status1->clear();
    // Without an address the fetch is skipped, yet the steps after this block still run: they
    // close the wait box and enable the window.
    const QString url = service.ManuellURL.trimmed();
    if (!url.isEmpty()) {
        const QString path = CacheFilePath(nr);
        Status1->setText(service.Name + QStringLiteral("  ") + path);
        net::Request request;
        request.url = url;
        request.followRedirects = true;
        request.maxBodyBytes = kMaxPageBytes;
        request.userAgent = "Mozilla/5.0 (compatible; Veltrane)";
        // A server that drips its answer ends at the options' time-out too.
        request.totalTimeoutMs = std::max(1, RegistryEintraege.IDTimeOut) * 1000;
        net::Hooks hooks;
        // The fetch gets the same token that reject and the timer below abort, so both ways of
        // stopping it end in the same place.
        hooks.abort = m_fetchAbort;
        QTimer abortWatch; // the wait box's Abort ends the fetch
        connect(&abortWatch, &QTimer::timeout, this, [this] {
            if (WaitDialogAborted)
                m_fetchAbort.abort();
        });
        abortWatch.start(100);
        // Returns only when the fetch is over, but events go on being handled. That is what lets
        // the timer see the wait box's Abort and lets reject run meanwhile.
        const net::Response reply = net::performInEventLoop(request, hooks);
        abortWatch.stop();
        setFetching(false);
        HideWaitDialog(); // the fetch is over: what follows is said without it
        // Three outcomes are told apart: a good page is stored, an answer with an HTTP error marks
        // the service, and a failed connection only shows a message. A fetch the user aborted says
        // nothing.
        if (reply.ok()) {
            // The cache keeps the last complete page: a failed fetch leaves it.
            QDir().mkpath(QFileInfo(path).absolutePath());
            QString error;
            bool saved;
            {
                const TextLanguage german(LangGerman); // the writer's reason goes into a German sentence
                saved = WriteFileAtomically(path, reply.body, &error);
            }
            if (!saved)
                showError(QStringLiteral("Die Seite wurde abgerufen, konnte aber nicht gespeichert werden:\n") + error);
        } else if (reply.completed()) {
            // Written straight to the database under the number the fetch began with, not through
            // the window's record, so other unsaved edits are neither stored nor lost.
            m_db.SetStatus(nr, 2);
            if (nr == m_nr) { // shown without touching the user's other edits
                // The copy changes along with the box; otherwise the next comparison would take
                // the new status for an edit by the user.
                m_service.Status = 2;
                m_statusBox->setCurrentIndex(2);
            }
            // The phrase and the address are filled in by one call. An address may hold sequences
            // such as "%20", which a further arg call could take for a place marker.
            showError(QStringLiteral("HTTP-Fehler %1 %2\n%3").arg(reply.statusCode).arg(reply.reasonPhrase, url));
        } else if (!reply.aborted()) {
            showError(QStringLiteral("Die Seite %1 konnte nicht abgerufen werden:\n%2")
                          .arg(url, net::FailureText(reply, LangGerman)));
        }
        // Forgets that this service's page was read, so LoadFormFile reads the file again.
        if (m_loadedService == nr)
            m_loadedService = -1;
    }
    // Needed for the case without an address; after a fetch both calls have already been made, and
    // repeating them changes nothing in the window's state.
    setFetching(false);
    HideWaitDialog();
    if (isVisible()) {
        activateWindow();
        // The pointer turns null if the widget was deleted while events ran, and a widget outside
        // this window gets no focus from here.
        if (focus && isAncestorOf(focus))
            focus->setFocus(Qt::OtherFocusReason);
    }
    Status1->setText(QStringLiteral("FERTIG!"));
    // The flag is cleared first, so if the user chooses to stay in the window, a later fetch
    // doesn't close it.
    if (m_closeAfterFetch) {
        m_closeAfterFetch = false;
        reject();
    }
}

// Starts the analysis over from the cached page. The results of the last form are cleared before
// the file is looked for, so nothing old stays in these fields when there is no file.
void TfrmEinlesen::HTMLEinlesenExecute()
{
    TitleEdit->clear();
    ActionEdit->clear();
    MethodEdit->clear();
    HiddenEdit->clear();
    // Without this, LoadFormFile would return at once for a service whose page it has read before.
    m_loadedService = -1;
    FormBox->clear();
    ClearFormData();
    m_currentFile = CacheFilePath(m_nr);
    m_localFile = false;
    if (QFileInfo::exists(m_currentFile)) {
        Status0->setText(QStringLiteral("DATEI VORHANDEN! ") + m_currentFile);
        LoadFormFile();
    } else {
        Status0->setText(QStringLiteral("Keine Datei vorhanden!"));
    }
}

// An empty path asks the user, a given one is used as it is. If the user cancels the question, the
// current file and its analysis stay untouched.
void TfrmEinlesen::HtmlDateiExecute(const QString &path)
{
    const QString file = path.isEmpty() ? QFileDialog::getOpenFileName(this, QStringLiteral("HTML-Datei öffnen"), {},
                                                                        QStringLiteral("HTML-Dateien (*.htm *.html);;Alle Dateien (*)"))
                                        : path;
    if (file.isEmpty())
        return;
    m_currentFile = file;
    // Tells pageUrlForAnalysis that the page didn't come from the service's address.
    m_localFile = true;
    Status0->setText(file);
    m_loadedService = -1;
    FormBox->clear();
    ClearFormData();
    LoadFormFile();
}

void TfrmEinlesen::HtmlImBrowserExecute()
{
    OpenWithShell(this, CacheFilePath(m_nr));
}

// The page address handed to AnalyseForm. A local file gets none, since the stored address says
// nothing about where it came from. The value is taken from the stored record, not from the field
// being typed in.
QString TfrmEinlesen::pageUrlForAnalysis() const
{
    return m_localFile ? QString() : m_service.ManuellURL.trimmed();
}

// Reads m_currentFile and lists its forms, but analyses none: that waits for ChooseForm. It
// returns at once if the page was already read for this service, so callers that want it read
// again set m_loadedService to -1 first.
void TfrmEinlesen::LoadFormFile()
{
    if (m_loadedService == m_nr)
        return;
    if (m_currentFile.isEmpty()) {
        showError(QStringLiteral("Dateiname ist leer/Datei nicht vorhanden!"));
        return;
    }
    QByteArray bytes;
    QString refusal;
    // The lambda limits the German texts to the reading itself; the former language is back before
    // the result is handled.
    const FileReadResult read = [&] {
        const TextLanguage german(LangGerman); // the refusal goes into this German window
        return readUserFile(m_currentFile, kMaxPageBytes, bytes, refusal);
    }();
    if (read != FileReadResult::Ok) {
        showError(read == FileReadResult::Missing ? QStringLiteral("Dateiname ist leer/Datei nicht vorhanden!") : refusal);
        return;
    }
    const QString page = decodeText(bytes);
    // The old form's text and analysis go before the page is checked, so an empty page doesn't
    // leave them behind for the tools that show text.
    m_chosenFormText.clear();
    m_analysis = TFormAnalysis();
    if (page.isEmpty()) {
        showError(QStringLiteral("Leerer String - Fehler"));
        return;
    }
    m_forms = ParseFormList(page);
    TitleEdit->setText(m_forms.HasTitle ? m_forms.Title : QStringLiteral("<KEIN TITEL>"));
    FormBox->clear();
    // Entries follow the order of m_forms.Forms, because ChooseForm uses the box's index as the
    // position in that list. A form without a name reads "Formular Nr. 2", one with a name
    // "Formular Nr. 2 (name)".
    for (const TFormEntry &form : m_forms.Forms)
        FormBox->addItem(QStringLiteral("Formular Nr. %1").arg(form.Number)
                         + (form.Name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(form.Name)));
    // Set only once the list is filled. A page that couldn't be read, or was empty, isn't marked
    // as loaded and can be tried again.
    m_loadedService = m_nr;
    if (m_forms.TooMany)
        showError(QStringLiteral("Zu viele Formulare!"));
    // With several forms nothing is preselected, so the choice has to be the user's own.
    if (m_forms.Forms.size() > 1) {
        FormBox->setCurrentIndex(-1);
        showInformation(QStringLiteral("Es sind mehrere Formulare (Form-Abschnitte) in dieser Datei vorhanden: Bitte "
                                       "ein Formular auswählen!"));
    } else if (m_forms.Forms.size() == 1) {
        // Shown as chosen; reading it waits for the user's choice.
        FormBox->setCurrentIndex(0);
    }
    if (EditorOpts.IDBrowser)
        OpenWithShell(this, m_currentFile);
}

// Takes over the chosen form: its name and number go into the service's record and are saved, then
// its fields are analysed. An index outside the list is ignored, -1 included.
void TfrmEinlesen::ChooseForm(int index)
{
    if (index < 0 || index >= m_forms.Forms.size())
        return;
    const TFormEntry &form = m_forms.Forms.at(index);
    FormBox->setCurrentIndex(index);
    m_chosenFormText = form.Text;
    m_formNameEdit->setText(form.Name);
    m_formNumberEdit->setText(QString::number(form.Number));
    // Setting the two texts sends no editingFinished, so the save is started here. A refused save
    // doesn't stop the analysis.
    postRecord();
    AnalyseFormHeader();
}

// Empties what belongs to a single form: its fields, their tag texts and the category assignment.
// The list of forms and the chosen form's text stay, as AnalyseFormHeader still needs that text
// after calling this.
void TfrmEinlesen::ClearFormData()
{
    CategoryFieldBox->clear();
    m_categories.Reset();
    m_analysis.Fields.clear();
    m_analysis.TagTexts.clear();
    FieldTable->setRowCount(0);
}

void TfrmEinlesen::AnalyseFormHeader()
{
    ClearFormData();
    // Replaces the whole analysis, so every index into the old field list is invalid from here on.
    // That is why the category box was emptied first.
    m_analysis = AnalyseForm(m_chosenFormText, pageUrlForAnalysis());
    if (!m_analysis.FormFound) {
        showError(QStringLiteral("<FORM nicht gefunden!"));
        return;
    }
    // The marker stays in the field as text; ParameterUebernehmenExecute refuses it because it is
    // no known method letter.
    MethodEdit->setText(m_analysis.Method.isEmpty() ? QStringLiteral("NICHT GEFUNDEN") : m_analysis.Method);
    ActionEdit->setText(m_analysis.ResolvedAction);
    HiddenEdit->setText(m_analysis.HiddenParameters);
    if (m_analysis.HasRadio)
        Status1->setText(QStringLiteral("Achtung: In diesem Formular sind evtl. RADIO-BUTTONS enthalten!!"));
    if (m_analysis.TooManyFields)
        showError(QStringLiteral("Fehler: Zuviele Einträge"));
    if (m_analysis.TooManyEntries)
        showError(QStringLiteral("über 1850"));
    // The box leaves out fields that are no select, so its own index doesn't fit the field list.
    // With selects at positions 1 and 3, its two entries carry 1 and 3 as their data.
    for (int i = 0; i < m_analysis.Fields.size(); ++i) {
        if (m_analysis.Fields.at(i).IsSelect)
            CategoryFieldBox->addItem(m_analysis.Fields.at(i).Name, i);
    }
    // Adding entries selects the first one. Undoing that makes KategorienZuweisenExecute ask when
    // the user has picked no field.
    CategoryFieldBox->setCurrentIndex(-1);
    showFieldTable();
}

// Rebuilds the rows from m_analysis.Fields; row and position in the list are the same, which
// SetFieldNumber relies on.
void TfrmEinlesen::showFieldTable()
{
    const QList<TFieldEntry> &fields = m_analysis.Fields;
    FieldTable->setRowCount(int(fields.size()));
    for (int row = 0; row < fields.size(); ++row) {
        const TFieldEntry &f = fields.at(row);
        showFieldNumber(row);
        // The order has to match header columns 1 to 6, as the cells are written at c + 1.
        const QStringList cells = {f.Name, f.Type, f.MaxLength, f.Value, f.Size, f.WholeLine};
        for (int c = 0; c < cells.size(); ++c)
            FieldTable->setItem(row, c + 1, readOnlyItem(cells.at(c)));
    }
}

// The single way by which a choice in the table reaches the analysis. A row or number out of range
// is ignored: the row may come from an editor, and the number is an index into the labels.
void TfrmEinlesen::SetFieldNumber(int row, int number)
{
    if (row < 0 || row >= m_analysis.Fields.size() || number < 0 || number >= FieldNumberLabels().size())
        return;
    m_analysis.Fields[row].FieldNo = number;
    showFieldNumber(row);
}

void TfrmEinlesen::showFieldNumber(int row)
{
    const int number = m_analysis.Fields.at(row).FieldNo;
    // The item is created once per row and then reused. It keeps its editable flag, unlike the
    // cells from readOnlyItem, because the drop-down opens only on an editable cell.
    QTableWidgetItem *item = FieldTable->item(row, 0);
    if (!item) {
        item = new QTableWidgetItem;
        FieldTable->setItem(row, 0, item);
    }
    // Label and number are set together: the delegate paints the text but opens its drop-down at
    // the number. A number without a label gives an empty text.
    item->setText(FieldNumberLabels().value(number));
    item->setData(Qt::UserRole, number);
}

// The guess works on the field list in place and stores nothing. The user can correct it in the
// table before taking the fields over.
void TfrmEinlesen::FelderSchaetzenExecute()
{
    GuessFields(m_analysis.Fields);
    showFieldTable();
}

void TfrmEinlesen::FelderUebernehmenExecute()
{
    if (!confirmOverwrite())
        return;
    // The rows are made from the assignments as they stand in the analysis. The grids are read
    // again even after a failure, so they show what the database really holds.
    if (!m_db.ReplaceFields(m_nr, MappedFieldRows(m_analysis.Fields)))
        showError(QStringLiteral("Die Felder konnten nicht gespeichert werden: %1.").arg(m_db.LastReason()));
    refreshDbGrids();
}

// Copies the form's action, method and hidden parameters into the record's widgets and saves them
// in one go; filling the widgets this way starts no save in between.
void TfrmEinlesen::ParameterUebernehmenExecute()
{
    if (!confirmOverwrite())
        return;
    ServiceActionEdit->setText(ActionEdit->text().trimmed());
    // Expects the single letter: " g " becomes "G" and selects entry 0, while "GET" is refused. In
    // that case the method stays as it was and the other two values are still taken over.
    const QString method = MethodEdit->text().trimmed().toUpper();
    if (kMethods.contains(method))
        MethodBox->setCurrentIndex(int(kMethods.indexOf(method)));
    else
        showError(QStringLiteral("Ungültige Methode"));
    ParameterEdit->setText(HiddenEdit->text().trimmed());
    postRecord();
}

void TfrmEinlesen::DBFelderLoeschenExecute()
{
    if (!confirmDelete())
        return;
    if (!m_db.DeleteFields(m_nr))
        showError(QStringLiteral("Die Felder konnten nicht gelöscht werden: %1.").arg(m_db.LastReason()));
    refreshDbGrids();
}

// Assigns the categories of the chosen select field, or, without one, those already stored for the
// service. The user works on a copy in the dialog; the database is written only after OK.
void TfrmEinlesen::KategorienZuweisenExecute()
{
    // The data of the entry is the position in m_analysis.Fields, as set in AnalyseFormHeader.
    const int fieldIndex = CategoryFieldBox->currentIndex() >= 0 ? CategoryFieldBox->currentData().toInt() : -1;
    if (fieldIndex < 0
        && askUser(MsgType::Information,
                   QStringLiteral("Es wurde kein Feld ausgewählt, das die Kategorien enthält. Trotzdem weiter?"),
                   MsgYes | MsgNo, MsgNo)
               != MsgYes)
        return;
    // A copy, so that cancelling the dialog leaves the assignment of the window unchanged.
    CategoryMapping mapping = m_categories;
    const QStringList stored = m_db.CategoryValues(m_nr);
    const bool hasRows = !m_db.Categories(m_nr).isEmpty();
    if (fieldIndex >= 0) {
        const TFieldEntry &field = m_analysis.Fields.at(fieldIndex);
        mapping.SetOptions(field.OptionTexts, field.OptionValues);
    } else {
        // No form field supplies options here, so the different stored values take their place.
        // The list of texts gets the same length, with empty entries, to keep the two lists in
        // step.
        const QStringList values = CategoryMapping::DistinctValues(stored);
        mapping.SetOptions(QStringList(values.size()), values);
    }
    // The stored values are passed on only if the service has category rows; the message follows
    // when SetStoredValues returns true.
    if (hasRows && mapping.SetStoredValues(stored))
        showError(QStringLiteral("Es liegen Felder in der aktuellen Datenbank vor. Diese wurden durch ein # markiert"));
    KeywordStore keywords(UserDatabaseFolder() + QStringLiteral("Schaetzung"));
    QString error;
    // If the keywords can't be read, the dialog doesn't open at all, and so the Save below can't
    // replace the file's content with an incomplete list.
    if (!keywords.Load(&error)) {
        showError(error);
        return;
    }
    TKategorienDialog dialog(mapping, keywords, m_editor, this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // What this one action could not store is told in one box.
    QStringList failures;
    // Saved after cancelling too: the keywords are kept apart from this service's assignment.
    if (!keywords.Save(&error))
        failures << error;
    if (accepted) {
        // Kept even if the write below fails, so opening the dialog again starts from the user's
        // assignment.
        m_categories = mapping;
        if (!m_db.WriteCategories(m_nr, mapping.Values()))
            failures << QStringLiteral("Die Kategorien konnten nicht gespeichert werden: %1.").arg(m_db.LastReason());
        refreshDbGrids();
    }
    if (!failures.isEmpty())
        showError(failures.join(QStringLiteral("\n\n")));
}

void TfrmEinlesen::KatLoeschenExecute()
{
    if (!confirmDelete())
        return;
    if (!m_db.DeleteCategories(m_nr))
        showError(QStringLiteral("Die Kategorien konnten nicht gelöscht werden: %1.").arg(m_db.LastReason()));
    refreshDbGrids();
}

// The text is passed as typed, blanks at its ends included. It works on the stored rows, not on
// the categories of the form being analysed.
void TfrmEinlesen::TextInKatLoeschenExecute()
{
    if (!m_db.StripCategoryText(m_nr, StripEdit->text()))
        showError(QStringLiteral("Der Text konnte nicht aus den Kategorien entfernt werden: %1.").arg(m_db.LastReason()));
    refreshDbGrids();
}

void TfrmEinlesen::TestUebertragungExecute()
{
    // The test sends what is stored: not a record the window could not save.
    if (!postRecord())
        return;
    m_testForm->RunFor(m_nr);
    activateWindow(); // the test window belongs to the main window: the keyboard comes back here
}

// The new values count at once for the running program. If saving them fails, the message appears,
// but they stay in effect until the program ends.
void TfrmEinlesen::EinlesenOptionenExecute()
{
    TfrmOptionen dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    EditorOpts.IDBrowser = dialog.browser->isChecked();
    EditorOpts.TestWebsite = dialog.website->text().trimmed();
    EditorOpts.TestEmail = dialog.email->text().trimmed();
    QString error;
    if (!SaveOptions(EditorOpts, OptionsFilePath(), &error))
        showError(error);
}

// Shows the text in a window of its own until it is closed. The box holds a copy, so typing in it
// changes neither the analysis nor a file.
void TfrmEinlesen::ShowText(const QString &caption, const QString &text)
{
    QDialog dialog(this);
    dialog.setWindowTitle(caption);
    dialog.resize(600, 500);
    auto *layout = new QVBoxLayout(&dialog);
    auto *memo = new QPlainTextEdit(text);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(memo);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    InstallHelpKey(&dialog, kHelpServiceEditor);
    dialog.exec();
}

} // namespace vt::editor
