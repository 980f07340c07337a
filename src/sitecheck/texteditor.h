#pragma once

#include "common/stringtable.h"
#include "sitecheck/engine/textsearch.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QComboBox;
class QFontComboBox;
class QLabel;
class QMenu;
class QSettings;
class QSpinBox;
class QToolBar;
class QsciLexerHTML;
class QsciScintilla;

namespace vt {

// How one entry of the highlighter's attribute list looks. A background
// that is not valid follows the editor's colour.
struct THighlightStyle {
    QColor Fore;
    QColor Back;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    bool operator==(const THighlightStyle &) const = default;
};

// The HTML validator's source editor: QScintilla with the HTML lexer, two
// tool bars (editing; font, size and background), a popup menu, find and
// replace, go to line, printing and a status bar. Its settings live under
// "Strelvix/HTMLValidator", group "TextEditor" (native settings).
class TfrmTextEditor : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmTextEditor(QWidget *parent = nullptr);
    ~TfrmTextEditor() override;

    QsciScintilla *reScript;
    QsciLexerHTML *hkHTMLSyn1;
    QToolBar *pnEditAction, *pnFont;
    QFontComboBox *cbFont;
    QSpinBox *edFontSize;
    QComboBox *cbBGColor;
    QMenu *PopupMenu1;
    QLabel *StatusPanels[4];

    bool Modified() const { return FModified; }
    void SetModified(bool Value);
    // A document's text, unmodified, with nothing to undo.
    void LoadText(const QString &Text);

    // Reads the stored settings; invalid values are clamped or ignored.
    void LoadSettings();
    static QSettings *OpenSettings();

    // Selects the next match after (or the nearest before) the selection;
    // false, with the user told, when there is none.
    bool FindNext(const QString &What, const TSearchOptions &Options, bool Quiet = false);
    // Replaces the selection when it is a match, else finds and replaces the
    // next one. All: every match from the caret on, as one undo step.
    int Replace(const QString &What, const QString &With, const TSearchOptions &Options, bool All);
    // Caret to a line (from 1) and a byte column of it (from 1).
    void GotoLineCol(int Line, int Col, bool AsTopLine = false);
    void PrintDocument();
    void ShowFindDialog(bool WithReplace);
    void ShowGotoLineDialog();
    void ShowOptionsDialog();

    static constexpr int kMinFontSize = 4, kMaxFontSize = 72;

    // The highlighter's attributes: escape symbols, ASP, comments,
    // identifier, key, space, symbol, text, wrong tag, value. Each colours a
    // group of the HTML lexer's styles.
    static constexpr int kAttributeCount = 10;
    static QString AttributeKey(int Index);
    static QList<int> AttributeStyles(int Index);
    static THighlightStyle DefaultAttribute(int Index);
    THighlightStyle Attribute(int Index) const { return FAttributes[Index]; }
    // Applied to the text at once; stored only by StoreAttributes.
    void SetAttribute(int Index, const THighlightStyle &Style);
    // Into the settings, and every other open editor takes them over.
    void StoreAttributes();

    // Whether the editor may close: with unsaved changes only when the user
    // agrees to continue without saving.
    bool CanClose();

signals:
    void ModifiedChanged(bool Modified);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyLanguage();
    void UpdateStatus();
    qsizetype SelectionStart() const;
    qsizetype SelectionEnd() const;
    void SelectChars(qsizetype From, qsizetype Length);
    void ApplyHighlighter();
    void ReadAttributes(QSettings &Settings);
    void WriteAttributes(QSettings &Settings) const;
    // Writes a change of the settings and checks that it reached the disk;
    // a failure is told with the file and the reason, once for a run of
    // failures of the same setting (a size typed digit by digit).
    bool StoreSettings(const QString &What, const std::function<void(QSettings &)> &Change);
    void ReloadOtherEditors();

    StringTable m_st{QStringLiteral("texteditor")};
    bool FModified = false;
    QString FLastSearch;
    QList<QAction *> m_actions;
    THighlightStyle FAttributes[kAttributeCount];
    QColor FPaper; // the editor's colour; invalid: the lexer's own
    bool FWantTabs = true; // the Tab key types a tab; otherwise it moves the focus on
    bool FGutter = true;
    bool FLineNumbers = true;
    int FMarginDigits = 0; // the digits the line-number margin is wide enough for
    QString FFailedStore; // the setting whose last store failed; empty after one that worked
};

} // namespace vt
