/*
 * Shows the results of a link checker engine in a grid and lets the user search, filter, recheck,
 * save and report them. Rows come from a check started by BeginCheck or from a file read by
 * OpenResults; in the second case m_loaded owns the records and the grid is handed plain pointers
 * to them. The engine's and the grid's signals drive the count and the enabled state of the
 * actions. Most of the logic tests the status text in column 1 and the URL in column 0, so both
 * columns must keep their meaning in derived windows. Derived classes adapt texts, sorting, stored
 * settings and reports through the virtual methods.
 */
#include "sitecheck/checkwindow.h"

#include "common/inifile.h"
#include "common/messages.h"
#include "common/regularfile.h"
#include "common/safefile.h"
#include "common/urlopener.h"
#include "sitecheck/checkini.h"
#include "sitecheck/engine/checkoptions.h"
#include "sitecheck/engine/checkreport.h"
#include "sitecheck/engine/htmltext.h"
#include "sitecheck/engine/reporter.h"
#include "sitecheck/props.h"
#include "ui/languagefollow.h"
#include "ui/tabkeys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace vt {

TCheckWindow::TCheckWindow(TsxLinkChecker *Engine, const QString &Strings, QWidget *parent)
    : QWidget(parent)
    , m_st(Strings)
    , m_engine(Engine)
    , m_grid(new TCheckGrid(this))
{
    // The window takes over the engine passed in: as a Qt child it is deleted together with the
    // window.
    m_engine->setParent(this);
    m_engine->SetReportGrid(m_grid);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    layout->addWidget(m_toolBar);
    sgReport = new QTableView(this);
    sgReport->setObjectName(QStringLiteral("sgReport"));
    sgReport->setModel(m_grid);
    sgReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgReport->setSelectionMode(QAbstractItemView::SingleSelection);
    sgReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgReport->verticalHeader()->hide();
    sgReport->verticalHeader()->setDefaultSectionSize(sgReport->fontMetrics().height() + 4);
    sgReport->setTextElideMode(Qt::ElideRight);
    sgReport->horizontalHeader()->setDefaultSectionSize(110);
    sgReport->horizontalHeader()->setStretchLastSection(true);
    sgReport->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Inside the hub the list is one stop among the tabs, the tree and the
    // tool bars: Tab moves on from it, the arrows move inside it.
    KeepTabOutOfGrid(sgReport);
    layout->addWidget(sgReport, 1);
    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    // The free panel takes what is left, down to nothing: as a minimum, its
    // 300 pixels would hold the hub's URL tree narrow beside the window.
    const int widths[3] = {0, 80, 80};
    // Only panel 0 stretches; the other two start from 80 pixels. ShowCount writes panel 2, and
    // panels 0 and 1 are left to derived windows.
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(status);
        m_panels[i]->setMinimumWidth(widths[i]);
        status->addWidget(m_panels[i], i == 0 ? 1 : 0);
    }
    layout->addWidget(status);

    // Builds one action. Its object name is also the key under which ApplyLanguage looks up its
    // text, so the two must change together. With visible false the action goes neither to the
    // tool bar nor to the row menu and can only be triggered from code.
    auto action = [&](const char *name, auto slot, bool visible) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        if (visible) {
            m_toolBar->addAction(a);
            sgReport->addAction(a);
        } else {
            a->setVisible(false);
        }
        return a;
    };
    aFind = action("aFind", &TCheckWindow::find, true);
    aFind->setShortcut(QKeySequence::Find);
    aCopy = action("aCopy", &TCheckWindow::copyUrl, true);
    aProps = action("aProps", &TCheckWindow::showProperties, true);
    aOpenIE = action("aOpenIE", &TCheckWindow::openInBrowser, true);
    // A page of the site opens in the validator by Return or from the
    // row's menu, as by a double click.
    aValidate = new QAction(this);
    aValidate->setObjectName(QStringLiteral("aValidate"));
    aValidate->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // With the widget context, Return and Enter act only while the list itself has the focus, so
    // they keep their usual meaning in other widgets of the same window.
    aValidate->setShortcutContext(Qt::WidgetShortcut);
    aValidate->setEnabled(false);
    connect(aValidate, &QAction::triggered, this, [this] { openInValidator(CurrentRow()); });
    sgReport->addAction(aValidate);
    sbBadOnly = new QAction(this);
    sbBadOnly->setObjectName(QStringLiteral("sbBadOnly"));
    sbBadOnly->setCheckable(true);
    // Bound to triggered, not toggled: SetBrokenOnly calls setChecked itself, which emits toggled
    // but not triggered, so the handler does not call itself again.
    connect(sbBadOnly, &QAction::triggered, this, [this](bool on) { SetBrokenOnly(on); });
    m_toolBar->addAction(sbBadOnly);
    sgReport->addAction(sbBadOnly);
    aRecheck = action("aRecheck", &TCheckWindow::recheck, true);
    m_toolBar->addSeparator();
    aSave = action("aSave", &TCheckWindow::saveResults, true);
    aOpen = action("aOpen", &TCheckWindow::openResults, true);
    // m_reportName is read when the action fires, so a derived constructor can still set it after
    // this one has run.
    aReport = action("aReport", [this] { WriteReport(m_reportName); }, false);
    aStop = action("aStop", [this] { m_engine->StopAll(); }, false);
    for (QAction *a : {aFind, aCopy, aProps, aOpenIE, aRecheck})
        a->setEnabled(false);

    connect(m_engine, &TsxLinkChecker::URLAdded, this, [this] {
        ShowCount();
        for (QAction *a : {aFind, aCopy, aProps, aOpenIE})
            a->setEnabled(true);
    });
    connect(sgReport->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i, const QModelIndex &previous) {
                // A hidden row is skipped in the direction of the move; with no
                // shown row that way the selection stays where it was.
                if (i.isValid() && sgReport->isRowHidden(i.row())) {
                    // Without a previous row the search goes down. Example: with rows 3 and 4
                    // hidden, moving down from 2 lands on 5, and moving up from 5 lands on 2.
                    // SetCurrentRow enters this handler a second time with a shown row, and that
                    // inner call updates the actions, which is why the outer one returns at once.
                    const int step = previous.isValid() && previous.row() > i.row() ? -1 : 1;
                    for (int r = i.row() + step; r >= 0 && r < m_grid->RowCount(); r += step)
                        if (!sgReport->isRowHidden(r))
                            return SetCurrentRow(r);
                    if (previous.isValid() && !sgReport->isRowHidden(previous.row()))
                        return SetCurrentRow(previous.row());
                }
                UpdateRowActions();
            });
    // The status of the current row can change without the selection moving, for instance when a
    // pending URL gets its result, so the actions are worked out again on each data change.
    connect(m_grid, &QAbstractItemModel::dataChanged, this, [this] { UpdateRowActions(); });
    connect(sgReport, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { openInValidator(i.row()); });
    // SortKindOf is asked at the click, so a derived window decides per column how its values
    // compare.
    connect(sgReport->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_grid->Sort(column, SortKindOf(column));
        QApplication::restoreOverrideCursor();
    });
    connect(m_grid, &QAbstractItemModel::modelReset, this, [this] {
        sgReport->setColumnWidth(0, 280);
    });
    sgReport->setColumnWidth(0, 280);
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

void TCheckWindow::StoreEngineSettings(const QString &Section)
{
    // The window's own store: what its engine last ran with.
    IniFile ini(CheckIniPath());
    ini.load();
    const QString prefix = QStringLiteral("sxLinkChecker1.");
    QStringList tags;
    // Turns the bit mask into a list of names: each set bit adds its box name without the first
    // three characters, so a box called "ckbXyz" would be stored as "Xyz".
    for (int t = 0; t < kLinkTagCount; ++t)
        if (m_engine->ReportLinks & LinkTagBit(TLinkTag(t)))
            tags << LinkTagBoxName(t).mid(3);
    ini.writeBool(Section, prefix + QStringLiteral("CheckExternalLinks"), m_engine->CheckExternalLinks);
    ini.writeInteger(Section, prefix + QStringLiteral("MaxThreadCount"), m_engine->MaxThreadCount);
    WriteIniList(ini, Section, prefix + QStringLiteral("ReportLinks"), tags);
    WriteIniList(ini, Section, prefix + QStringLiteral("SkipTypes"), m_engine->SkipTypes);
    // Derived windows add their values to the same IniFile object here, before the single save
    // below, so one action writes the file once.
    StoreMoreSettings(ini, Section, prefix);
    SaveCheckIni(ini);
}

void TCheckWindow::ApplyLanguage()
{
    for (QAction *a : {aFind, aCopy, aProps, aOpenIE, aValidate, sbBadOnly, aRecheck, aSave, aOpen, aReport, aStop})
        a->setText(m_st.text(a->objectName()));
    QStringList headings;
    // IDS_2 to IDS_8 are seven headings for columns 0 to 6. A grid that already has headings gets
    // only as many replaced as both lists share: with nine columns, the last two keep their text
    // and a derived window must translate them itself.
    for (int i = 2; i <= 8; ++i)
        headings << m_st.text(QStringLiteral("IDS_%1").arg(i));
    for (int i = 0; i < headings.size() && i < m_grid->Headings.size(); ++i)
        m_grid->Headings[i] = headings[i];
    if (m_grid->Headings.isEmpty())
        m_grid->Headings = headings;
    // The headings were changed directly in the grid's list, which the view cannot notice, so the
    // signal is sent on the model's behalf.
    emit m_grid->headerDataChanged(Qt::Horizontal, 0, m_grid->ColumnCount() - 1);
    // Dates and times are written as the view asks: it asks again.
    if (m_grid->RowCount() > 0)
        emit m_grid->dataChanged(m_grid->index(0, 0), m_grid->index(m_grid->RowCount() - 1, m_grid->ColumnCount() - 1));
    ShowCount();
}

void TCheckWindow::BeginCheck(const QString &Url)
{
    m_loaded.clear();
    SetBrokenOnly(false);
    // Takes away the cell text that OpenResults installs for loaded rows, so that the rows of a
    // check are shown in the grid's own way.
    m_grid->SetCellText({});
    m_rootUrl = Url;
    m_engine->Start(Url);
    ShowCount();
}

void TCheckWindow::ShowCount()
{
    m_panels[2]->setText(m_st.text(QStringLiteral("URLS")).arg(m_grid->RowCount()));
}

int TCheckWindow::CurrentRow() const
{
    const QModelIndex i = sgReport->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TCheckWindow::SetCurrentRow(int Row)
{
    sgReport->setCurrentIndex(m_grid->index(Row, 0));
}

// Decides which row actions apply to the current row. With no current row the cells are asked for
// row -1, so opening and validating stay off only as long as Cell does not answer "ok" for such a
// row.
void TCheckWindow::UpdateRowActions()
{
    const int row = CurrentRow();
    const QString status = m_grid->Cell(row, 1);
    const QString url = m_grid->Cell(row, 0);
    // A row can be checked again only when it is not still pending, its type is not one the engine
    // skips, and the engine has a root URL.
    aRecheck->setEnabled(row >= 0 && !url.isEmpty() && status != u"pending" && !m_engine->IsSkipType(url)
                         && !m_engine->RootURL().isEmpty());
    aOpenIE->setEnabled(status == u"ok");
    aValidate->setEnabled(isPage(row) && OpenInValidator);
}

// Looks row by row without wrapping round and leaves out the current row, so repeated calls step
// from match to match. With nothing current, a downward search starts at row 0. Upwards the
// columns are read from right to left as well, so the order is the exact reverse.
bool TCheckWindow::FindText(const QString &Text, bool Down, bool MatchCase)
{
    const Qt::CaseSensitivity cs = MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int current = CurrentRow();
    const int columns = m_grid->ColumnCount();
    for (int row = Down ? current + 1 : current - 1; row >= 0 && row < m_grid->RowCount(); row += Down ? 1 : -1) {
        for (int k = 0; k < columns; ++k) {
            const int column = Down ? k : columns - 1 - k;
            if (m_grid->Cell(row, column).contains(Text, cs)) {
                SetCurrentRow(row);
                return true;
            }
        }
    }
    showInformation(m_st.text(QStringLiteral("strSStrNotFound")).arg(Text));
    return false;
}

void TCheckWindow::find()
{
    QDialog dialog(this);
    // The menu text serves as the title once its mnemonic and dots are gone: "&Find..." becomes
    // "Find".
    dialog.setWindowTitle(m_st.text(QStringLiteral("aFind")).remove(u'&').remove(QStringLiteral("...")));
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(m_st.text(QStringLiteral("FindPrompt")), &dialog);
    auto *edit = new QLineEdit(&dialog);
    auto *matchCase = new QCheckBox(m_st.text(QStringLiteral("FindCase")), &dialog);
    auto *up = new QCheckBox(m_st.text(QStringLiteral("FindUp")), &dialog);
    // The buddy lets the mnemonic in the label's text move the focus to the edit field.
    label->setBuddy(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(m_st.text(QStringLiteral("FindOK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(m_st.text(QStringLiteral("FindCancel")));
    for (QWidget *w : std::initializer_list<QWidget *>{label, edit, matchCase, up, buttons})
        layout->addWidget(w);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() == QDialog::Accepted && !edit->text().isEmpty())
        FindText(edit->text(), !up->isChecked(), matchCase->isChecked());
}

void TCheckWindow::copyUrl()
{
    if (CurrentRow() >= 0)
        QApplication::clipboard()->setText(m_grid->Cell(CurrentRow(), 0));
}

void TCheckWindow::showProperties()
{
    if (const TWebFileInfo *info = m_grid->Info(CurrentRow()))
        ShowLinkProperties(this, *info);
}

void TCheckWindow::openInBrowser()
{
    const int row = CurrentRow();
    // The status is tested again here because the URLAdded handler enables the action without
    // looking at the row.
    if (m_grid->Cell(row, 1) != u"ok")
        return;
    const QString url = m_grid->Cell(row, 0);
    if (url.startsWith(u"file://", Qt::CaseInsensitive))
        UrlOpener::instance().openLocalFile(QUrl(url).toLocalFile());
    else
        UrlOpener::instance().openUrl(url);
}

void TCheckWindow::recheck()
{
    // Once the engine accepts the row, the action is switched off against a second trigger; the
    // next data change in the grid runs UpdateRowActions, which decides anew.
    if (m_engine->Recheck(CurrentRow()))
        aRecheck->setEnabled(false);
}

// Only the part of the content type before the first semicolon counts, so "text/html;
// charset=utf-8" is a page. The comparison is case-sensitive.
bool TCheckWindow::isPage(int Row) const
{
    return m_grid->Cell(Row, 1) == u"ok" && m_grid->Cell(Row, 2).section(u';', 0, 0).trimmed() == u"text/html";
}

void TCheckWindow::openInValidator(int Row)
{
    // A double click arrives here for any row, whatever the state of aValidate, so both conditions
    // are tested again; calling an empty std::function would throw.
    if (isPage(Row) && OpenInValidator)
        OpenInValidator(m_grid->Cell(Row, 0));
}

bool TCheckWindow::SetBrokenOnly(bool On)
{
    // Keeps the button in step when the filter is set from code, as BeginCheck and OpenResults do.
    sbBadOnly->setChecked(On);
    if (On) {
        bool broken = false;
        for (int row = 0; row < m_grid->RowCount() && !broken; ++row) {
            const QString s = m_grid->Cell(row, 1);
            // Pending rows do not count as broken here, yet the filter below leaves them visible
            // because their result is still open. With only "ok" and "pending" rows the button is
            // released with a message; with one failed row added, the "ok" rows are hidden and the
            // other two kinds stay.
            broken = s != u"ok" && s != u"pending" && s != u"skip type" && s != u"skip external";
        }
        if (!broken) {
            sbBadOnly->setChecked(false);
            showInformation(m_st.text(QStringLiteral("IDS_21")));
            return false;
        }
    }
    // One pass with the header's updates held: each hidden row would
    // otherwise re-measure every row before it.
    QHeaderView *rows = sgReport->verticalHeader();
    rows->setUpdatesEnabled(false);
    for (int row = 0; row < m_grid->RowCount(); ++row) {
        const QString s = m_grid->Cell(row, 1);
        sgReport->setRowHidden(row, On && (s == u"ok" || s == u"skip external" || s == u"skip type"));
    }
    rows->setUpdatesEnabled(true);
    sgReport->viewport()->update();
    const int row = CurrentRow();
    // Hiding a row does not change the current index. Moving one row on brings in the
    // currentRowChanged handler, which passes over hidden rows; on the last row nothing moves.
    if (row >= 0 && row + 1 < m_grid->RowCount())
        SetCurrentRow(row + 1);
    return On;
}

bool TCheckWindow::SaveResults(const QString &FileName)
{
    // Written record by record; what is saved must open again, so a file
    // beyond the readers' limit is not kept.
    AtomicSaveFile file(FileName);
    bool tooLarge = false;
    // The order of the conditions matters: commit is reached only after every record has been
    // written. Going over the limit is reported through tooLarge, since it is not an error of the
    // file and errorString would not explain it.
    if (!file.open(QIODevice::WriteOnly)
        || !WriteWebFileInfos(file, m_grid->Infos(), kMaxResultFileBytes, &tooLarge) || !file.commit()) {
        file.cancelWriting();
        showError(m_st.text(QStringLiteral("SaveError")).arg(tooLarge ? tooLargeText() : file.errorString()));
        return false;
    }
    return true;
}

QString TCheckWindow::tooLargeText() const
{
    // The limit is shown in units of 1024 * 1024 bytes: 268435456 bytes give 256.
    return m_st.text(QStringLiteral("FileTooLarge")).arg(kMaxResultFileBytes / (1024 * 1024));
}

bool TCheckWindow::OpenResults(const QString &FileName)
{
    // Read record by record: the whole file is never held in memory.
    QFile file;
    QString error;
    switch (openRegularFile(FileName, kMaxResultFileBytes, file, &error)) {
    case FileReadResult::Ok:
        break;
    // A missing file is passed over without a message; the other failures fall through to the
    // common one below.
    case FileReadResult::Missing:
        return false;
    case FileReadResult::NotRegular:
        error = m_st.text(QStringLiteral("NotRegularFile"));
        break;
    case FileReadResult::TooLarge:
        error = tooLargeText();
        break;
    case FileReadResult::Failed:
        break;
    }
    // Records are read into a local list first, so a file that turns out damaged halfway leaves
    // the grid and m_loaded untouched.
    TWebFileInfos infos;
    if (!error.isEmpty() || !ReadWebFileInfos(file, infos, &error)) {
        showError(m_st.text(QStringLiteral("ReadError")).arg(error.isEmpty() ? file.errorString() : error));
        return false;
    }
    SetBrokenOnly(false);
    // The grid must be emptied before m_loaded is replaced, because rows of an earlier file were
    // added with pointers to the records that the assignment releases.
    m_grid->Clear();
    m_grid->SetCellText(LoadedCellText());
    m_loaded = std::move(infos);
    for (const auto &info : m_loaded)
        m_grid->AddRow(info->URL, info.get());
    ResultsLoaded();
    // The first record of the file is taken as the root of the check, which ReportTag passes on;
    // an empty file leaves no root.
    m_rootUrl = m_loaded.empty() ? QString() : m_loaded.front()->URL;
    ShowCount();
    for (QAction *a : {aFind, aCopy, aProps, aOpenIE})
        a->setEnabled(!m_loaded.empty());
    return true;
}

TCheckGrid::TCellText TCheckWindow::LoadedCellText() const
{
    // Every size, 0 included, and a missing date as day zero.
    return [](const TWebFileInfo &Info, int Column) {
        if (Column == 3)
            return QString::number(Info.Size);
        if (Column == 5)
            return QLocale().toString(Info.FileDate.isValid() ? Info.FileDate : QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
                                      QLocale::ShortFormat);
        // Only the size and date columns differ from a running check. The lambda captures nothing,
        // so the grid may keep it independently of this window.
        return TCheckGrid::LinkCheckCell(Info, Column);
    };
}

void TCheckWindow::saveResults()
{
    const QString filter = m_st.text(QStringLiteral("FilesFilter"));
    QFileDialog dialog(this, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets the filter's, or Open would not list it.
    static const QRegularExpression extension(QStringLiteral("\\*\\.(\\w+)"));
    // Takes the first pattern of the filter: "Results (*.abc *.xyz)" gives "abc". If nothing
    // matches, the capture is empty and no suffix is added.
    dialog.setDefaultSuffix(extension.match(filter).captured(1));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        SaveResults(dialog.selectedFiles().constFirst());
}

void TCheckWindow::openResults()
{
    // Two semicolons separate the entries of a Qt filter list.
    const QString filter = m_st.text(QStringLiteral("FilesFilter")) + QStringLiteral(";;")
        + m_st.text(QStringLiteral("AllFiles"));
    const QString name = QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (!name.isEmpty())
        OpenResults(name);
}

QString TCheckWindow::ReportTag(const QString &Tag)
{
    return LinkReportTag(Tag, m_grid->Infos(), m_rootUrl, m_st);
}

// Does nothing without rows or without a template name. The template is expanded through the
// virtual ReportTag, wrapped into a page and stored over the last report before it is opened.
void TCheckWindow::WriteReport(const QString &ResName)
{
    if (m_grid->RowCount() == 0 || ResName.isEmpty())
        return;
    TReporter reporter;
    reporter.ResName = ResName;
    reporter.OnTag = [this](const QString &tag, QString &text) { text = ReportTag(tag); };
    QStringList section;
    QString why;
    // The file is written only if the template could be expanded. So a failed write leaves
    // ErrorString empty, and the message then takes its reason from why.
    if (!reporter.ExecuteToStrings(section)
        || !WriteFileAtomically(LastReportPath(),
                                StandaloneReport(m_st.text(QStringLiteral("ReportTitle")), section.join(QString())),
                                &why)) {
        showError(m_st.text(QStringLiteral("ReportError")).arg(reporter.ErrorString.isEmpty() ? why : reporter.ErrorString));
        return;
    }
    UrlOpener::instance().openLocalFile(LastReportPath());
}

} // namespace vt
