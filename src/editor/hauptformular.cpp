/*
 * Shows the services of the user database in a grid and keeps grid, record navigator and status
 * line in step. m_nrs holds the Nr of each grid row in the same order, so a row leads to its
 * database record; fillGrid() rebuilds both together, and the commands that change data or order
 * go through it. FormShow() has to succeed before the window is of use, because it opens the
 * database and restores order and record. Closing the window writes both back, along with the
 * options.
 */
#include "editor/hauptformular.h"

#include "common/globvars.h"
#include "common/messages.h"
#include "editor/editform.h"
#include "editor/einlesen.h"
#include "editor/engine/editordatabase.h"
#include "editor/engine/editorsettings.h"
#include "editor/httptestform.h"
#include "editor/vendrelhelp.h"
#include "ui/leaveasking.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vt::editor {

namespace {

// What is wrong with the user database that did not open, in German: the
// reasons the shared module gives are English.
QString databaseProblemText(const QString &folder, ServiceDatabaseProblem problem, const QString &table,
                            const QString &why)
{
    // The folder and the file name are joined as they are, so the folder has to end with a
    // separator.
    const QString path = folder + QLatin1String(kServiceDatabaseFile);
    const QString file = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    switch (problem) {
    case ServiceDatabaseProblem::Missing:
        return QStringLiteral("Die Datenbankdatei %1 ist nicht vorhanden.").arg(file);
    case ServiceDatabaseProblem::Empty:
        return QStringLiteral("Die Datenbankdatei %1 ist leer (0 Byte).").arg(file);
    case ServiceDatabaseProblem::NotRegular:
        return QStringLiteral("%1 ist keine gewöhnliche Datei, sondern ein Ordner, ein Gerät, eine Pipe oder ein "
                              "Socket.")
            .arg(file);
    case ServiceDatabaseProblem::NotDatabase:
        return QStringLiteral("Die Datei %1 ist beschädigt oder keine Suchdienst-Datenbank.").arg(file);
    case ServiceDatabaseProblem::WrongSchema:
        return QStringLiteral("Der Datenbank %1 fehlen Tabellen oder Spalten, die diese Version braucht.").arg(file);
    case ServiceDatabaseProblem::NotTable:
        // Both texts go in with one arg() call: a "%2" that happens to stand in the path is then
        // left alone and not replaced by the table name.
        return QStringLiteral("Die Datenbank %1 ist beschädigt: %2 ist keine Tabelle.").arg(file, table);
    case ServiceDatabaseProblem::InUse:
        return QStringLiteral("Die Datenbank %1 wird von einem anderen Programm verwendet (Veltrane! oder einem zweiten "
                              "Start des Editors). Beenden Sie dieses Programm und starten Sie den Editor erneut.")
            .arg(file);
    // These two carry no detail of their own, so they leave the switch for the permission check
    // and the system's message below.
    case ServiceDatabaseProblem::None:
    case ServiceDatabaseProblem::Unavailable:
        break;
    }
    // Only a file that exists can be reported as unreadable for lack of rights; one that has
    // vanished meanwhile gets the system's message.
    if (info.exists() && !info.isReadable())
        return QStringLiteral("Sie haben keine Berechtigung, die Datenbankdatei %1 zu lesen.").arg(file);
    // Nothing better is known: the system's own words, marked as such.
    return QStringLiteral("Die Datenbankdatei %1 konnte nicht gelesen werden.\n(Meldung des Systems: %2)").arg(file, why);
}

// The name of a new service. Leaving it with a name typed asks whether to
// create the service, to drop the name or to stay.
class TNewServiceDialog : public QDialog
{
public:
    explicit TNewServiceDialog(QWidget *parent)
        : QDialog(parent)
    {
        setObjectName(QStringLiteral("TNewServiceDialog"));
        setWindowTitle(QStringLiteral("Neuer Suchdienst"));
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel(QStringLiteral("&Name des Suchdiensts:"));
        Name = new QLineEdit;
        label->setBuddy(Name);
        layout->addWidget(label);
        layout->addWidget(Name);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Abbrechen"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        // Room for the whole caption beside the title bar's buttons.
        resize(std::max(sizeHint().width(), 420), sizeHint().height());
        InstallHelpKey(this, kHelpMainWindow);
    }

    // Blanks around the name are dropped, so a name of blanks only counts as empty, here and in
    // InsertService().
    QString name() const { return Name->text().trimmed(); }

    // The Cancel button, Escape and the title bar's close button all arrive here: reject() is
    // virtual, so the connection made to QDialog::reject calls this override as well. An empty
    // name is passed on as "nothing changed".
    void reject() override
    {
        LeaveAskingAboutChanges(this, !name().isEmpty(),
                                QStringLiteral("Soll der Suchdienst \u201E%1\u201C angelegt werden?").arg(name()));
    }

    QLineEdit *Name;
};

} // namespace

// The database is kept by reference and has to outlive the window.
TfrmHauptformular::TfrmHauptformular(TDatenmodul &database, QWidget *parent)
    : QMainWindow(parent)
    , m_db(database)
{
    setWindowTitle(QStringLiteral("Suchdienste-Editor"));
    setMinimumSize(400, 400);
    resize(720, 520);
    buildUi();
    InstallHelpKey(this, kHelpMainWindow);
    m_editor = new TEditForm(this);
    m_testForm = new THttpTestForm(m_db, this);
    // Takes the pointers to the two forms above, so they have to be created first.
    m_einlesen = new TfrmEinlesen(m_db, m_testForm, m_editor, this);
    // Each edit of the search field restarts the single-shot timer, so the search runs once typing
    // pauses. Keys at 0, 200 and 400 ms lead to one search at about 900 ms.
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(500);
    connect(&m_searchTimer, &QTimer::timeout, this, &TfrmHauptformular::quickSearch);
}

TfrmHauptformular::~TfrmHauptformular() = default;

void TfrmHauptformular::buildUi()
{
    auto *menu = menuBar()->addMenu(QStringLiteral("&Datenbank"));
    menu->addAction(QStringLiteral("&Neuer Suchdienst..."), this, &TfrmHauptformular::InsertService);
    QAction *details = menu->addAction(QStringLiteral("De&tails"), this, &TfrmHauptformular::aDetailsExecute);
    details->setObjectName(QStringLiteral("aDetails"));
    QAction *deleteAll =
        menu->addAction(QStringLiteral("&Alle Einträge löschen"), this, &TfrmHauptformular::aAllesLoeschenExecute);
    deleteAll->setObjectName(QStringLiteral("aAllesLoeschen"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Beenden"), this, &QWidget::close);
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    help->addAction(QStringLiteral("&Inhalt"), this, [] { ShowVendrelHelp(kHelpMainWindow); });

    auto *navigator = addToolBar(QStringLiteral("Navigator"));
    navigator->setMovable(false);
    // Moves by one record for -1 and 1, to the first for -2 and to the last for 2. At record 5 of
    // 5, a step of 1 gives row 5 - 1 + 1 = 5, which is bounded to row 4, so record 5 stays
    // current. The empty list has to be left early, as qBound() needs a lower limit that is not
    // above the upper one.
    auto step = [this](int to) {
        if (m_nrs.isEmpty())
            return;
        const int row = to == -2 ? 0 : to == 2 ? int(m_nrs.size()) - 1 : RecordNumber() - 1 + to;
        GotoRecord(qBound(0, row, int(m_nrs.size()) - 1) + 1);
    };
    // The navigator's buttons show symbols; the same commands are entries of
    // the menu "Datensatz", with their letters.
    QMenu *records = new QMenu(QStringLiteral("Da&tensatz"), this);
    // The help menu exists already, so this one is inserted before it and "Hilfe" stays last.
    menuBar()->insertMenu(help->menuAction(), records);
    // One action serves both places: the menu shows its text with the letter, the tool button its
    // icon text. Enabling or changing the action therefore affects both.
    const auto command = [&](const char *symbol, const char *entry, const char *hint, auto slot) {
        QAction *a = records->addAction(QString::fromUtf8(entry), this, slot);
        a->setIconText(QString::fromUtf8(symbol));
        a->setToolTip(QString::fromUtf8(hint));
        navigator->addAction(a);
    };
    // step is captured by copy in these slots, because the local variable is gone by the time a
    // button is pressed.
    command("|◀", "&Erster Datensatz", "Erster Datensatz", [step] { step(-2); });
    command("◀", "&Vorheriger Datensatz", "Vorheriger Datensatz", [step] { step(-1); });
    command("▶", "&Nächster Datensatz", "Nächster Datensatz", [step] { step(1); });
    command("▶|", "&Letzter Datensatz", "Letzter Datensatz", [step] { step(2); });
    navigator->addSeparator();
    records->addSeparator();
    command("+", "Neuen Suchdienst &anlegen...", "Neuen Suchdienst anlegen", [this] { InsertService(); });
    command("−", "Suchdienst lö&schen", "Suchdienst löschen", [this] { DeleteService(); });
    command("↻", "Daten a&ktualisieren", "Daten aktualisieren", [this] { Refresh(); });

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *row = new QHBoxLayout;
    auto *sortLabel = new QLabel(QStringLiteral("&Sortierung:"));
    row->addWidget(sortLabel);
    m_sort = new QComboBox;
    sortLabel->setBuddy(m_sort);
    // An order with an empty name gets no entry. The name is stored as the item's data, since
    // SetIndexName() needs it and not the label; it must not be a null pointer.
    for (const ServiceIndexOrder &order : ServiceIndexOrders()) {
        if (*order.name)
            m_sort->addItem(QString::fromLatin1(order.label), QString::fromLatin1(order.name));
    }
    row->addWidget(m_sort);
    row->addSpacing(16);
    auto *searchLabel = new QLabel(QStringLiteral("Schn&ellsuche:"));
    row->addWidget(searchLabel);
    m_search = new QLineEdit;
    searchLabel->setBuddy(m_search);
    row->addWidget(m_search, 1);
    layout->addLayout(row);
    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("URL")});
    m_grid = new QTableView;
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 300);
    layout->addWidget(m_grid, 1);
    setCentralWidget(central);
    m_status = new QLabel;
    statusBar()->addWidget(m_status, 1);

    connect(m_grid, &QTableView::doubleClicked, this, [this] { aDetailsExecute(); });
    // activated comes only from a choice by the user, so setting the box in FormShow() does not
    // sort and fill the grid a second time.
    connect(m_sort, &QComboBox::activated, this, [this] { SetIndexName(m_sort->currentData().toString()); });
    // textEdited is likewise sent for the user's input only, not for setText().
    connect(m_search, &QLineEdit::textEdited, this, [this] { m_searchTimer.start(); });
    // The selection model comes into being with setModel() above, so this has to follow it.
    // Setting another model later would create a new selection model without this connection.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateStatus(); });
}

bool TfrmHauptformular::FormShow()
{
    LoadOptions(EditorOpts);
    QString error, table;
    ServiceDatabaseProblem problem = ServiceDatabaseProblem::None;
    // A database that is open already is used as it is. When Open() fails, the three output values
    // supply the message.
    if (!m_db.IsOpen() && !m_db.Open(UserDatabaseFolder(), &error, &problem, &table)) {
        showError(databaseProblemText(UserDatabaseFolder(), problem, table, error)
                  + QStringLiteral("\n\nDie Datenbank konnte nicht geöffnet werden. Die Anwendung wird deshalb beendet."));
        return false;
    }
    const EditorPlace place = ReadPlace();
    // The order comes first, because the saved record number counts in that order and fillGrid()
    // reads the services in it.
    m_db.SetIndexName(place.indexName);
    // The box follows the order the database reports, not the name read from the file, so the two
    // agree even when the saved name was not accepted. No name is looked up as "FF$PRIMARY"; a
    // name without an entry gives -1, which qMax() turns into the first entry.
    m_sort->setCurrentIndex(qMax(0, m_sort->findData(m_db.IndexName().isEmpty() ? QStringLiteral("FF$PRIMARY")
                                                                                   : m_db.IndexName())));
    fillGrid(0);
    // A list without a current record is saved as 0, which is raised to 1 here. A number beyond
    // the end changes nothing, so the first record, chosen by fillGrid(0), stays current.
    GotoRecord(qMax(1, place.recordNumber));
    // The cache of fetched submission pages.
    QDir().mkpath(UserDatabaseFolder() + QStringLiteral("ManuellURLDateien"));
    return true;
}

// Reads the services anew and makes the one with selectNr current. With the Nrs 7, 3 and 9 in this
// order, selectNr 9 gives row 2 and so record 3. A Nr that is not in the list, such as 0 or that
// of a deleted service, leads to the first record.
void TfrmHauptformular::fillGrid(int selectNr)
{
    const QList<ServiceRecord> services = m_db.Services();
    // Only the rows are removed: the model's clear() would take the column captions set in
    // buildUi() with it.
    m_model->removeRows(0, m_model->rowCount());
    m_nrs.clear();
    int selectRow = 0;
    for (const ServiceRecord &s : services) {
        if (s.Nr == selectNr)
            selectRow = int(m_nrs.size());
        // The Nr and the row have to be appended together, as CurrentNr() finds the service by the
        // row's position.
        m_nrs.append(s.Nr);
        m_model->appendRow({new QStandardItem(s.Name), new QStandardItem(s.URL)});
    }
    if (!m_nrs.isEmpty())
        GotoRecord(selectRow + 1);
    // An empty list has no record to go to, so its status text comes from this call.
    updateStatus();
}

// Without a current cell the row is -1 and the result 0, which the commands take as "no service".
int TfrmHauptformular::CurrentNr() const
{
    const int row = m_grid->currentIndex().row();
    return row >= 0 && row < m_nrs.size() ? m_nrs.at(row) : 0;
}

int TfrmHauptformular::RecordNumber() const
{
    return m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() + 1 : 0;
}

// Takes a 1-based number; anything outside the list is refused and leaves the current record as it
// was.
bool TfrmHauptformular::GotoRecord(int recordNumber)
{
    if (recordNumber < 1 || recordNumber > m_nrs.size())
        return false;
    const QModelIndex index = m_model->index(recordNumber - 1, 0);
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index);
    // The selection model signals nothing when the row stays the same, yet the number of records
    // may have changed.
    updateStatus();
    return true;
}

bool TfrmHauptformular::SetIndexName(const QString &name)
{
    // Taken before the order changes: afterwards the same row can belong to another service. When
    // the order is refused, the grid is left as it is.
    const int nr = CurrentNr();
    if (!m_db.SetIndexName(name))
        return false;
    fillGrid(nr);
    return true;
}

// The position found counts from 0 in the database's current order. It fits the grid only because
// fillGrid() lists the services in that same order. Without a match the current record stays.
void TfrmHauptformular::quickSearch()
{
    const int position = m_db.FindIncremental(m_search->text());
    if (position >= 0)
        GotoRecord(position + 1);
}

void TfrmHauptformular::updateStatus()
{
    m_status->setText(m_nrs.isEmpty() ? QStringLiteral("Keine Einträge")
                                      : QStringLiteral("Datensatz %1 von %2").arg(RecordNumber()).arg(m_nrs.size()));
}

void TfrmHauptformular::Refresh()
{
    fillGrid(CurrentNr());
}

void TfrmHauptformular::aDetailsExecute()
{
    const int nr = CurrentNr();
    if (nr == 0)
        return;
    m_einlesen->ShowService(nr);
    // Name, URL or place in the order may differ by now, so the list is read anew and the service
    // found again by its Nr.
    fillGrid(nr);
}

void TfrmHauptformular::InsertService()
{
    TNewServiceDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.name();
    // The OK button accepts an empty field too; nothing is created then.
    if (name.isEmpty())
        return;
    const int nr = m_db.AddService(name);
    if (nr == 0) {
        showError(QStringLiteral("Der Suchdienst konnte nicht angelegt werden: %1.").arg(m_db.LastReason()));
        return;
    }
    // The new service becomes current wherever the order puts it, which need not be the end.
    fillGrid(nr);
}

void TfrmHauptformular::DeleteService()
{
    const int nr = CurrentNr();
    // The Nr is checked first, so an empty list raises no question.
    if (nr == 0
        || askUser(MsgType::Confirmation, QStringLiteral("Datensatz löschen?"), MsgYes | MsgNo, MsgNo) != MsgYes)
        return;
    // Remembered now, because fillGrid(0) makes the first record current. Deleting record 2 of 5
    // then leads to the service that followed it, now record 2; deleting record 5 of 5 leads to
    // record 4. After the last service is gone the number is 0, which GotoRecord() refuses.
    const int record = RecordNumber();
    if (!m_db.DeleteService(nr))
        showError(QStringLiteral("Der Suchdienst konnte nicht gelöscht werden: %1.").arg(m_db.LastReason()));
    fillGrid(0);
    GotoRecord(qMin(record, int(m_nrs.size())));
}

void TfrmHauptformular::aAllesLoeschenExecute()
{
    if (askUser(MsgType::Confirmation,
                QStringLiteral("Sind Sie sicher, dass Sie alle Einträge der benutzerdefinierten Datenbank löschen "
                               "möchten? (Dieser Befehl kann nicht rückgängig gemacht werden)"),
                MsgYes | MsgNo, MsgNo)
        != MsgYes)
        return;
    if (!m_db.DeleteAll())
        showError(QStringLiteral("Die Einträge konnten nicht gelöscht werden: %1.").arg(m_db.LastReason()));
    // Runs after a failure too, so the grid shows what the database holds and not what was
    // expected.
    fillGrid(0);
}

// A failure with the options does not keep the place from being written; the reasons are gathered
// and shown in one message.
void TfrmHauptformular::saveSettings()
{
    QStringList failures;
    QString error;
    if (!SaveOptions(EditorOpts, OptionsFilePath(), &error)) {
        EditorOpts.IDBrowser = false;
        failures << error;
    }
    // Without an open database the empty grid has no order or record worth keeping, so the place
    // saved by an earlier run is left alone.
    if (m_db.IsOpen() && !WritePlace({m_db.IndexName(), RecordNumber()}, PlaceFilePath(), &error))
        failures << error;
    if (!failures.isEmpty())
        showError(failures.join(QStringLiteral("\n\n")));
}

// A failed save is reported but does not keep the window open.
void TfrmHauptformular::closeEvent(QCloseEvent *event)
{
    saveSettings();
    event->accept();
}

} // namespace vt::editor
