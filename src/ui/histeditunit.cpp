/*
 * Gives a text field a memory: entries are kept in a list, offered in a drop-down while typing,
 * and stored in one section of an INI file. Switching Enable on loads the list, and the field's
 * destructor saves it. User edits run through TextChanged to FilterDropDown, while text set by the
 * code goes through SetTextInternally, whose flag keeps the drop-down from reacting. KeepsHistory
 * guards loading, saving, adding and editing, so a password field takes part in none of them.
 */
#include "ui/histeditunit.h"

#include "common/globvars.h"
#include "common/inifile.h"
#include "common/savefailures.h"
#include "common/stringtable.h"
#include "ui/histeditfrmunit.h"
#include "ui/popupkeys.h"
#include "ui/skin.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace vt {

namespace {

QString itemKey(int n)
{
    return QStringLiteral("Item") + QString::number(n);
}

// Upper-cases a..z only, so that the drop-down matches as it always has.
QString asciiUpper(const QString &s)
{
    // Other letters stay as they are: "Zürich" becomes "ZüRICH", so typing "zü" finds it and "ZÜ"
    // does not.
    QString out = s;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return out;
}

QString oneLine(QString value)
{
    // The pair goes first; otherwise "a\r\nb" would end up with two spaces instead of one.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

void sortHistory(QStringList &history)
{
    history.sort(Qt::CaseInsensitive);
}

} // namespace

QStringList FilterHistory(const QStringList &history, const QString &typed)
{
    const QString prefix = asciiUpper(typed);
    QStringList out;
    for (const QString &entry : history)
        if (asciiUpper(entry).startsWith(prefix))
            out << entry;
    return out;
}

QStringList ReadHistorySection(const IniFile &ini, const QString &section)
{
    QStringList out;
    // No length is stored, so a gap ends the list: with Item1 and Item3 filled but Item2 empty,
    // only Item1 is read.
    for (int n = 1;; ++n) {
        const QString value = ini.readString(section, itemKey(n));
        if (value.isEmpty())
            return out;
        out << value;
    }
}

void WriteHistorySection(IniFile &ini, const QString &section, const QStringList &history, int count, bool maxCount)
{
    const int n = int(history.size());
    if (maxCount) {
        // Drops entries from the front when there are too many: with n = 30 and count = 25, Item1
        // gets history[5] and Item25 gets history[29]. With n = 3 and count = 5, Item4 and Item5
        // are written empty, which ends the next read.
        const int skip = std::max(0, n - count);
        for (int k = 1; k <= count; ++k) {
            const int i = skip + k - 1;
            ini.writeString(section, itemKey(k), i < n ? oneLine(history[i]) : QString());
        }
        return;
    }
    for (int k = 1; k <= n; ++k)
        ini.writeString(section, itemKey(k), oneLine(history[k - 1]));
    // Entries removed in the editor must not come back with the next load.
    for (int k = n + 1; ini.valueExists(section, itemKey(k)); ++k)
        ini.deleteKey(section, itemKey(k));
}

void TLUPersist::SetKey(const QString &key)
{
    m_key = key;
    if (m_enable && m_autoLoad)
        m_owner->LoadHistory();
}

void TLUPersist::SetEnable(bool value)
{
    m_enable = value;
    if (m_enable && m_autoLoad)
        m_owner->LoadHistory();
}

QString TLUPersist::FilePath() const
{
    if (QDir::isAbsolutePath(m_key))
        return m_key;
    return GlobaleVariablen.ProgrammPfad + m_key;
}

TDropDownListBox::TDropDownListBox(QWidget *window)
    : QListWidget(window)
{
    setObjectName(QStringLiteral("DropDownListBox"));
    // A click on the list must leave the edit focused; otherwise focusOutEvent would hide the list
    // before itemClicked could deliver the entry.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    hide();
    // Moving over the list selects the entry under the pointer.
    connect(this, &QListWidget::itemEntered, this, [this](QListWidgetItem *item) { setCurrentItem(item); });
}

THistoryEdit::THistoryEdit(QWidget *parent)
    : QLineEdit(parent)
{
    m_button = addAction(QIcon(skin::Glyph(QStringLiteral("more"))), QLineEdit::TrailingPosition);
    connect(m_button, &QAction::triggered, this, &THistoryEdit::ShowHistoryEditor);
    connect(this, &QLineEdit::textChanged, this, &THistoryEdit::TextChanged);
}

THistoryEdit::~THistoryEdit()
{
    SaveHistory();
    qApp->removeEventFilter(this);
    // The QPointer is already null when the window deleted the list first, and deleting null does
    // nothing.
    delete m_dropDown; // a child of the window, which may outlive the field
}

void THistoryEdit::SetAlphabetical(bool value)
{
    m_alphabetical = value;
    if (value)
        sortHistory(m_history);
}

void THistoryEdit::SetDropDownCount(int count)
{
    m_dropDownCount = std::max(1, count);
}

void THistoryEdit::ConfigureHistory(const QString &section)
{
    m_language = LanguageDispatcher::instance().activeLanguage();
    m_persist.SetAutoLoad(true);
    m_persist.SetSection(section);
    m_persist.SetMaxCount(true);
    m_persist.SetCount(RegistryEintraege.IDGlobAnzAutoV);
    // Off while the key is set, so that SetKey does not load yet. SetSection does not reload by
    // itself and has to come before Enable is switched on, which reads the file once.
    m_persist.SetEnable(false);
    m_persist.SetKey(GlobaleVariablen.ProgrammPfad + QStringLiteral("autoak.ini"));
    m_persist.SetEnable(true);
    SetDropDownCount(RegistryEintraege.IDGlobDropDownAnzAutoV);
    // Black on light grey (13882325 as the windows store it), the colours of
    // every auto-fill field.
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor(213, 211, 211));
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
}

void THistoryEdit::SetPasswordMode(bool on)
{
    setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    if (on) {
        m_autoHistory = false;
        // Makes the save in the destructor return early; the emptied list would otherwise
        // overwrite the entries stored in the section.
        m_persist.m_enable = false;
        m_history.clear();
        CloseDropDown();
    }
    m_button->setVisible(!on);
}

bool THistoryEdit::PasswordMode() const
{
    return echoMode() != QLineEdit::Normal;
}

bool THistoryEdit::KeepsHistory() const
{
    return !PasswordMode();
}

// Replaces the list, so entries not yet saved are lost. While Enable is off the list stays, and an
// empty section name gives an empty list.
void THistoryEdit::LoadHistory()
{
    if (m_persist.Enable() && KeepsHistory()) {
        m_history.clear();
        if (!m_persist.Section().isEmpty()) {
            IniFile ini(m_persist.FilePath());
            ini.load(); // an unreadable file gives an empty history
            m_history = ReadHistorySection(ini, m_persist.Section());
        }
    }
    if (m_alphabetical)
        sortHistory(m_history);
}

void THistoryEdit::SaveHistory()
{
    if (!m_persist.Enable() || !KeepsHistory() || m_persist.Section().isEmpty())
        return;
    IniFile ini(m_persist.FilePath());
    ini.load(); // a file that cannot be read is kept aside by the save
    WriteHistorySection(ini, m_persist.Section(), m_history, m_persist.Count(), m_persist.MaxCount());
    // The fields of a window save as the window is freed: one message for all.
    SaveSettingsFileAfterwards(ini, StringTable(QStringLiteral("global")).text(QStringLiteral("AutoFillNotStored")));
}

void THistoryEdit::AddToHistory(const QString &text)
{
    // The comparison is case-sensitive and the text is stored untrimmed, so "Foo", "foo" and "foo
    // " count as three entries.
    if (!KeepsHistory() || text.trimmed().isEmpty() || m_history.contains(text))
        return;
    m_history << text;
    if (m_alphabetical)
        sortHistory(m_history);
}

void THistoryEdit::ShowHistoryEditor()
{
    if (!KeepsHistory())
        return;
    CloseDropDown();
    const int language = m_language ? m_language : LanguageDispatcher::instance().activeLanguage();
    THistEditForm form(m_history, m_persist.Count(), language, this);
    form.exec();
    if (!form.ChosenEntry().isEmpty())
        SetTextInternally(form.ChosenEntry());
    if (m_alphabetical)
        sortHistory(m_history);
}

bool THistoryEdit::DropDownShown() const
{
    return m_dropDown && m_dropDown->isVisible();
}

void THistoryEdit::SetTextInternally(const QString &text)
{
    // setText emits textChanged before it returns, so the flag covers that call. Without it,
    // taking an entry would filter the list down to that entry.
    m_internalChange = true;
    setText(text);
    m_internalChange = false;
}

void THistoryEdit::TextChanged()
{
    if (m_internalChange || !hasFocus() || !KeepsHistory())
        return;
    if (DropDownShown())
        FilterDropDown(text());
    else
        OpenDropDown();
}

// Refills and sizes the list but does not show it; false means that nothing matched and the list
// was closed.
bool THistoryEdit::FilterDropDown(const QString &text)
{
    QWidget *host = window();
    if (!m_dropDown)
        m_dropDown = new TDropDownListBox(host);
    else if (m_dropDown->parentWidget() != host)
        m_dropDown->setParent(host);
    m_dropDown->clear();
    const QStringList matches = FilterHistory(m_history, text);
    if (matches.isEmpty()) {
        CloseDropDown();
        return false;
    }
    m_dropDown->addItems(matches);
    // With 12 matches and a limit of 8, the list is 8 rows high and gets a scroll bar; with 3 it
    // is 3 rows high without one. The 2 added pixels are the frame's upper and lower line.
    const int rows = std::min(m_dropDownCount, int(matches.size()));
    m_dropDown->setFixedHeight(rows * m_dropDown->sizeHintForRow(0) + 2);
    m_dropDown->setVerticalScrollBarPolicy(int(matches.size()) > rows ? Qt::ScrollBarAlwaysOn
                                                                      : Qt::ScrollBarAlwaysOff);
    return true;
}

void THistoryEdit::OpenDropDown()
{
    if (!FilterDropDown(text()))
        return;
    m_dropDown->move(mapTo(window(), QPoint(0, height())));
    m_dropDown->setFixedWidth(width());
    // The list is reused for later openings; plain connections would add up and run
    // ListItemSelected several times per click.
    connect(m_dropDown, &QListWidget::itemClicked, this, &THistoryEdit::ListItemSelected, Qt::UniqueConnection);
    m_dropDown->raise();
    m_dropDown->show();
    // Watches for clicks elsewhere, which close the list.
    qApp->installEventFilter(this);
}

void THistoryEdit::CloseDropDown()
{
    qApp->removeEventFilter(this);
    if (m_dropDown)
        m_dropDown->hide();
}

void THistoryEdit::ListItemSelected(QListWidgetItem *item)
{
    if (item)
        SetTextInternally(item->text());
    CloseDropDown();
    setFocus();
}

// Needs a list with at least one row, which a shown list has. Steps stop at the ends: on the last
// of 3 rows, Down gives clamp(3, 0, 2) = 2. The matches are not filtered again, so the next step
// moves through the same rows.
void THistoryEdit::StepDropDown(int delta)
{
    const int last = m_dropDown->count() - 1;
    int row = std::clamp(m_dropDown->currentRow() + delta, 0, last);
    if (m_dropDown->currentRow() < 0)
        row = 0;
    m_dropDown->setCurrentRow(row);
    SetTextInternally(m_dropDown->currentItem()->text());
    end(false);
}

void THistoryEdit::keyPressEvent(QKeyEvent *event)
{
    if (OpensPopup(event) && KeepsHistory()) {
        event->accept();
        ShowHistoryEditor();
        return;
    }
    QLineEdit::keyPressEvent(event);
    // Read after the base class has handled the key, since a typed character may have opened or
    // closed the list.
    const bool shown = DropDownShown();
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (shown) {
            StepDropDown(event->key() == Qt::Key_Down ? 1 : -1);
            event->accept();
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepting the key keeps a surrounding dialog from taking Enter for its default button.
        // An entry reached with the arrows is already in the field.
        if (shown) {
            CloseDropDown();
            event->accept();
        }
        if (m_autoHistory)
            AddToHistory(text());
        break;
    case Qt::Key_Escape:
        if (shown) {
            CloseDropDown();
            event->accept();
        }
        break;
    default:
        break;
    }
}

void THistoryEdit::focusOutEvent(QFocusEvent *event)
{
    CloseDropDown();
    if (m_autoHistory)
        AddToHistory(text());
    QLineEdit::focusOutEvent(event);
}

bool THistoryEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && DropDownShown()) {
        auto *w = qobject_cast<QWidget *>(watched);
        // The list's rows and scroll bars are its descendants, so isAncestorOf spares them. A
        // press on the field itself closes the list.
        if (w && w != m_dropDown && !m_dropDown->isAncestorOf(w))
            CloseDropDown(); // the click goes on to where it was aimed
    }
    return QLineEdit::eventFilter(watched, event);
}

} // namespace vt
