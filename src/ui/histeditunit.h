#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QStringList>

namespace vt {

class IniFile;
class THistoryEdit;

// Where and whether a history edit keeps its entries: section Section of the
// INI file Key, keys "Item1", "Item2", ...
class TLUPersist
{
public:
    bool AutoLoad() const { return m_autoLoad; }
    void SetAutoLoad(bool value) { m_autoLoad = value; }
    // A relative path is taken from the program folder. Writing it reloads
    // the history while Enable and AutoLoad are set.
    const QString &Key() const { return m_key; }
    void SetKey(const QString &key);
    const QString &Section() const { return m_section; }
    void SetSection(const QString &section) { m_section = section; }
    int Count() const { return m_count; }
    void SetCount(int count) { m_count = count; }
    bool MaxCount() const { return m_maxCount; }
    void SetMaxCount(bool value) { m_maxCount = value; }
    // Switching it on reloads the history while AutoLoad is set.
    bool Enable() const { return m_enable; }
    void SetEnable(bool value);

    QString FilePath() const;

private:
    friend class THistoryEdit;
    explicit TLUPersist(THistoryEdit *owner)
        : m_owner(owner)
    {
    }
    TLUPersist(const TLUPersist &) = delete;
    TLUPersist &operator=(const TLUPersist &) = delete;

    THistoryEdit *m_owner;
    bool m_autoLoad = false;
    QString m_key = QStringLiteral("default.ini");
    QString m_section;
    int m_count = 25;
    bool m_maxCount = true;
    bool m_enable = false;
};

// The list under a history edit that offers the matching entries. It is a
// child of the edit's window (so it may reach beyond the edit's parent) and
// never takes the focus.
class TDropDownListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TDropDownListBox(QWidget *window);
};

// An edit that remembers what was typed into it: while typing, a drop-down
// list offers the earlier entries that begin with the typed text; the button
// at its right opens the history editor; the history is kept in an INI file.
class THistoryEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit THistoryEdit(QWidget *parent = nullptr);
    // Saves the history.
    ~THistoryEdit() override;

    TLUPersist &Persist() { return m_persist; }
    const TLUPersist &Persist() const { return m_persist; }

    // Add the text to the history when the field is left or Enter is pressed.
    bool AutoHistory() const { return m_autoHistory; }
    void SetAutoHistory(bool value) { m_autoHistory = value; }
    // Language of the history editor (1 English, 2 German, 3 French); 0 takes
    // the active interface language.
    int Language() const { return m_language; }
    void SetLanguage(int language) { m_language = language; }
    // Keeps the history sorted without regard to case.
    bool Alphabetical() const { return m_alphabetical; }
    void SetAlphabetical(bool value);
    // Most rows the drop-down shows at once.
    int DropDownCount() const { return m_dropDownCount; }
    void SetDropDownCount(int count);

    // The set-up of every history edit of the program's windows: entries in
    // "autoak.ini" in the program folder under section, as many as the
    // settings say, loaded at once; black text on light grey.
    void ConfigureHistory(const QString &section);
    // A password field keeps no history: it never offers, stores or edits
    // entries, and its button is hidden.
    void SetPasswordMode(bool on);
    bool PasswordMode() const;

    const QStringList &History() const { return m_history; }
    void LoadHistory();
    void SaveHistory();
    // Appends the text unless it is blank or already there (exact match).
    void AddToHistory(const QString &text);
    // The button, or Alt+Down (and F4 where the window leaves it free): opens
    // the history editor.
    void ShowHistoryEditor();

    TDropDownListBox *DropDown() const { return m_dropDown; }
    bool DropDownShown() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TextChanged();
    bool FilterDropDown(const QString &text);
    void OpenDropDown();
    void CloseDropDown();
    void ListItemSelected(QListWidgetItem *item);
    void SetTextInternally(const QString &text);
    void StepDropDown(int delta);
    bool KeepsHistory() const;

    TLUPersist m_persist{this};
    QStringList m_history;
    QPointer<TDropDownListBox> m_dropDown;
    QAction *m_button = nullptr;
    bool m_autoHistory = true;
    int m_language = 0;
    bool m_alphabetical = false;
    int m_dropDownCount = 8;
    bool m_internalChange = false;
};

// The entries a drop-down offers for the typed text: those whose upper-cased
// form (ASCII letters only) begins with the upper-cased text, in history order.
QStringList FilterHistory(const QStringList &history, const QString &typed);
// Reads "Item1", "Item2", ... of a section up to the first missing or empty value.
QStringList ReadHistorySection(const IniFile &ini, const QString &section);
// Writes a history into its section. With maxCount exactly count keys are
// written: the newest count entries, and empty values for keys beyond the
// last entry. Without it every entry is written and older surplus keys are
// removed. Line breaks inside an entry become spaces, since one INI line
// holds one value.
void WriteHistorySection(IniFile &ini, const QString &section, const QStringList &history, int count, bool maxCount);

} // namespace vt
