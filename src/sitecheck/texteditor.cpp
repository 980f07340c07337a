#include "sitecheck/texteditor.h"

#include "common/messages.h"
#include "ui/languagefollow.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace vt {

namespace {

QColor ColorByName(const QString &Name)
{
    return QColor::isValidColorName(Name) ? QColor::fromString(Name) : QColor();
}

} // namespace

QSettings *TfrmTextEditor::OpenSettings()
{
    auto *s = new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Strelvix"),
                            QStringLiteral("HTMLValidator"));
    s->beginGroup(QStringLiteral("TextEditor"));
    return s;
}

TfrmTextEditor::TfrmTextEditor(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTextEditor"));
    reScript = new QsciScintilla(this);
    reScript->setObjectName(QStringLiteral("reScript"));
    reScript->setUtf8(true);
    hkHTMLSyn1 = new QsciLexerHTML(reScript);
    hkHTMLSyn1->setDefaultFont(QFont(QStringLiteral("Courier New"), 10));
    reScript->setLexer(hkHTMLSyn1);
    reScript->setMarginLineNumbers(0, true);
    reScript->setTabWidth(8);
    reScript->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    auto add = [this](const char *id, QKeySequence key, auto slot) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(id));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        PopupMenu1->addAction(a);
        addAction(a);
        m_actions << a;
        return a;
    };
    pnEditAction = new QToolBar(this);
    pnEditAction->setObjectName(QStringLiteral("pnEditAction"));
    pnEditAction->addAction(add("CutBtn", QKeySequence::Cut, [this] { reScript->cut(); }));
    pnEditAction->addAction(add("CopyBtn", QKeySequence::Copy, [this] { reScript->copy(); }));
    pnEditAction->addAction(add("PasteBtn", QKeySequence::Paste, [this] { reScript->paste(); }));
    pnEditAction->addAction(add("UndoBtn", QKeySequence::Undo, [this] { reScript->undo(); }));
    pnEditAction->addAction(add("sbRedo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { reScript->redo(); }));
    pnEditAction->addAction(add("FindBtn", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { ShowFindDialog(false); }));
    pnEditAction->addAction(add("sbReplace", QKeySequence(Qt::CTRL | Qt::Key_R), [this] { ShowFindDialog(true); }));
    pnEditAction->addAction(add("sbDel", QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { reScript->removeSelectedText(); }));
    add("sbGotoLine", QKeySequence(Qt::CTRL | Qt::Key_G), [this] { ShowGotoLineDialog(); });
    pnEditAction->addAction(add("sbEditOptions", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { ShowOptionsDialog(); }));
    connect(reScript, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(reScript->mapToGlobal(p)); });

    pnFont = new QToolBar(this);
    pnFont->setObjectName(QStringLiteral("pnFont"));
    cbFont = new QFontComboBox(pnFont);
    edFontSize = new QSpinBox(pnFont);
    edFontSize->setRange(kMinFontSize, kMaxFontSize);
    edFontSize->setValue(10);
    cbBGColor = new QComboBox(pnFont);
    for (const QString &name : QColor::colorNames()) {
        QPixmap swatch(16, 16);
        swatch.fill(QColor::fromString(name));
        cbBGColor->addItem(QIcon(swatch), name);
    }
    pnFont->addWidget(cbFont);
    pnFont->addWidget(edFontSize);
    pnFont->addWidget(cbBGColor);
    connect(cbFont, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        QFont font = hkHTMLSyn1->QsciLexer::defaultFont();
        font.setFamily(f.family());
        hkHTMLSyn1->setFont(font, -1);
        std::unique_ptr<QSettings>(OpenSettings())->setValue(QStringLiteral("FontName"), f.family());
    });
    connect(edFontSize, &QSpinBox::valueChanged, this, [this](int size) {
        QFont font = hkHTMLSyn1->QsciLexer::defaultFont();
        font.setPointSize(size);
        hkHTMLSyn1->setFont(font, -1);
        std::unique_ptr<QSettings>(OpenSettings())->setValue(QStringLiteral("EditorFontSize"), size);
    });
    connect(cbBGColor, &QComboBox::currentTextChanged, this, [this](const QString &name) {
        const QColor c = ColorByName(name);
        if (!c.isValid())
            return;
        hkHTMLSyn1->setPaper(c, -1);
        std::unique_ptr<QSettings>(OpenSettings())->setValue(QStringLiteral("EditorColor"), name);
    });

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    const int widths[4] = {80, 90, 75, 550};
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(status);
        StatusPanels[i]->setMinimumWidth(widths[i]);
        status->addWidget(StatusPanels[i], i == 3 ? 1 : 0);
    }
    StatusPanels[0]->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bars = new QHBoxLayout;
    bars->addWidget(pnEditAction);
    bars->addWidget(pnFont);
    bars->addStretch();
    layout->addLayout(bars);
    layout->addWidget(reScript, 1);
    layout->addWidget(status);

    connect(reScript, &QsciScintilla::textChanged, this, [this] { SetModified(true); });
    connect(reScript, &QsciScintilla::cursorPositionChanged, this, [this] { UpdateStatus(); });
    connect(reScript, &QsciScintilla::selectionChanged, this, [this] { UpdateStatus(); });
    FollowLanguage(this, [this] { ApplyLanguage(); });
    LoadSettings();
    SetModified(false);
    setFocusProxy(reScript);
}

void TfrmTextEditor::ApplyLanguage()
{
    for (QAction *a : m_actions) {
        const QString text = m_st.text(a->objectName());
        a->setText(text.section(QLatin1Char('|'), 0, 0));
        a->setStatusTip(text.section(QLatin1Char('|'), 1));
    }
    pnEditAction->setWindowTitle(m_st.text(QStringLiteral("pnEditAction")));
    pnFont->setWindowTitle(m_st.text(QStringLiteral("pnFont")));
    UpdateStatus();
}

void TfrmTextEditor::LoadSettings()
{
    std::unique_ptr<QSettings> s(OpenSettings());
    const QFont current = hkHTMLSyn1->QsciLexer::defaultFont();
    QFont font = current;
    const QString family = s->value(QStringLiteral("FontName"), current.family()).toString();
    if (!family.trimmed().isEmpty())
        font.setFamily(family);
    bool ok = false;
    const int size = s->value(QStringLiteral("EditorFontSize"), current.pointSize()).toInt(&ok);
    font.setPointSize(ok ? std::clamp(size, int(kMinFontSize), int(kMaxFontSize)) : 10);
    hkHTMLSyn1->setFont(font, -1);
    {
        const QSignalBlocker b1(cbFont), b2(edFontSize), b3(cbBGColor);
        cbFont->setCurrentFont(font);
        edFontSize->setValue(font.pointSize());
        const QColor paper = ColorByName(s->value(QStringLiteral("EditorColor")).toString());
        if (paper.isValid()) {
            hkHTMLSyn1->setPaper(paper, -1);
            cbBGColor->setCurrentText(s->value(QStringLiteral("EditorColor")).toString());
        }
    }
    hkHTMLSyn1->readSettings(*s, "Highlighter");
    reScript->setTabIndents(s->value(QStringLiteral("WantTabs"), true).toBool());
    const int tab = s->value(QStringLiteral("TabWidth"), 8).toInt(&ok);
    reScript->setTabWidth(ok ? std::clamp(tab, 1, 16) : 8);
    const bool gutter = s->value(QStringLiteral("ShowGutter"), true).toBool();
    const bool numbers = s->value(QStringLiteral("DisplayLineNumbers"), true).toBool();
    reScript->setMarginLineNumbers(0, numbers);
    reScript->setMarginWidth(0, gutter ? QStringLiteral("00000") : QString());
    if (!gutter)
        reScript->setMarginWidth(0, 0);
    reScript->setAutoIndent(s->value(QStringLiteral("AutoIndent"), false).toBool());
}

void TfrmTextEditor::SetModified(bool Value)
{
    const bool changed = FModified != Value;
    FModified = Value;
    StatusPanels[3]->setText(Value ? m_st.text(QStringLiteral("IDS_5")) : QString());
    if (changed)
        emit ModifiedChanged(Value);
}

void TfrmTextEditor::UpdateStatus()
{
    int line = 0, index = 0;
    reScript->getCursorPosition(&line, &index);
    StatusPanels[0]->setText(m_st.text(QStringLiteral("IDS_2")).arg(line + 1).arg(index + 1));
    StatusPanels[1]->setText(m_st.text(QStringLiteral("IDS_3")).arg(reScript->lines()));
    StatusPanels[2]->setText(m_st.text(reScript->overwriteMode() ? QStringLiteral("IDS_1") : QStringLiteral("IDS_0")));
    const bool selected = reScript->hasSelectedText();
    for (QAction *a : m_actions) {
        if (a->objectName() == u"CutBtn" || a->objectName() == u"sbDel")
            a->setEnabled(selected && !reScript->isReadOnly());
        else if (a->objectName() == u"CopyBtn")
            a->setEnabled(selected);
        else if (a->objectName() == u"UndoBtn")
            a->setEnabled(reScript->isUndoAvailable());
        else if (a->objectName() == u"sbRedo")
            a->setEnabled(reScript->isRedoAvailable());
    }
}

// Scintilla counts in UTF-8 bytes; the search works on characters.
qsizetype TfrmTextEditor::SelectionStart() const
{
    const long bytes = reScript->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
    return QString::fromUtf8(reScript->bytes(0, int(bytes)).chopped(1)).size();
}

qsizetype TfrmTextEditor::SelectionEnd() const
{
    const long bytes = reScript->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
    return QString::fromUtf8(reScript->bytes(0, int(bytes)).chopped(1)).size();
}

void TfrmTextEditor::SelectChars(qsizetype From, qsizetype Length)
{
    const QString text = reScript->text();
    const long start = long(text.left(From).toUtf8().size());
    const long end = start + long(text.mid(From, Length).toUtf8().size());
    reScript->SendScintilla(QsciScintilla::SCI_SETSEL, start, end);
}

bool TfrmTextEditor::FindNext(const QString &What, const TSearchOptions &Options, bool Quiet)
{
    if (What.isEmpty()) {
        if (!Quiet)
            showError(m_st.text(QStringLiteral("strSCanSearchEmpty")));
        return false;
    }
    FLastSearch = What;
    const QString text = reScript->text();
    const qsizetype at = FindInText(text, What, Options.Down ? SelectionEnd() : SelectionStart(), Options);
    if (at < 0) {
        if (!Quiet)
            showInformation(m_st.text(QStringLiteral("strSNotFound")).arg(What));
        return false;
    }
    SelectChars(at, What.size());
    return true;
}

int TfrmTextEditor::Replace(const QString &What, const QString &With, const TSearchOptions &Options, bool All)
{
    if (What.isEmpty()) {
        showError(m_st.text(QStringLiteral("strSCanSearchEmpty")));
        return 0;
    }
    if (All) {
        int count = 0;
        const QString text = reScript->text();
        const qsizetype from = SelectionStart();
        const QString replaced = ReplaceAllInText(text, What, With, from, Options, count);
        if (count == 0) {
            showInformation(m_st.text(QStringLiteral("strSNotFound")).arg(What));
            return 0;
        }
        // One undo step: the changed tail is replaced as a whole.
        reScript->beginUndoAction();
        SelectChars(from, text.size() - from);
        reScript->replaceSelectedText(replaced.mid(from));
        reScript->endUndoAction();
        showInformation(m_st.text(QStringLiteral("strSReplaces")).arg(count));
        return count;
    }
    const Qt::CaseSensitivity cs = Options.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (reScript->selectedText().compare(What, cs) != 0 && !FindNext(What, Options))
        return 0;
    reScript->replaceSelectedText(With);
    return 1;
}

void TfrmTextEditor::GotoLineCol(int Line, int Col, bool AsTopLine)
{
    const int line = std::clamp(Line, 1, std::max(1, reScript->lines())) - 1;
    const long start = reScript->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line);
    const long end = reScript->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line);
    const long pos = std::clamp(start + long(Col) - 1, start, end);
    reScript->SendScintilla(QsciScintilla::SCI_GOTOPOS, pos);
    if (AsTopLine)
        reScript->setFirstVisibleLine(line);
    reScript->setFocus();
}

void TfrmTextEditor::PrintDocument()
{
    QsciPrinter printer;
    printer.setWrapMode(QsciScintilla::WrapNone);
    // Real page margins: the printer's own minimum plus a readable border.
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printer.printRange(reScript);
}

void TfrmTextEditor::ShowFindDialog(bool WithReplace)
{
    QDialog dialog(this);
    dialog.setWindowTitle(m_st.text(WithReplace ? QStringLiteral("ReplaceTitle") : QStringLiteral("FindTitle")));
    auto *form = new QFormLayout(&dialog);
    auto *what = new QLineEdit(FLastSearch.isEmpty() ? reScript->selectedText() : FLastSearch, &dialog);
    auto *with = new QLineEdit(&dialog);
    auto *matchCase = new QCheckBox(m_st.text(QStringLiteral("MatchCase")), &dialog);
    auto *wholeWord = new QCheckBox(m_st.text(QStringLiteral("WholeWord")), &dialog);
    auto *up = new QCheckBox(m_st.text(QStringLiteral("Upwards")), &dialog);
    form->addRow(m_st.text(QStringLiteral("FindWhat")), what);
    if (WithReplace)
        form->addRow(m_st.text(QStringLiteral("ReplaceWith")), with);
    form->addRow(matchCase);
    form->addRow(wholeWord);
    form->addRow(up);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    auto options = [=] { return TSearchOptions{matchCase->isChecked(), wholeWord->isChecked(), !up->isChecked()}; };
    buttons->addButton(m_st.text(QStringLiteral("FindNext")), QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::clicked, &dialog, [=, &dialog](QAbstractButton *b) {
        const QString role = b->property("vtRole").toString();
        if (buttons->standardButton(b) == QDialogButtonBox::Close)
            dialog.reject();
        else if (role == u"replace")
            Replace(what->text(), with->text(), options(), false);
        else if (role == u"all")
            Replace(what->text(), with->text(), options(), true);
        else
            FindNext(what->text(), options());
    });
    if (WithReplace) {
        buttons->addButton(m_st.text(QStringLiteral("ReplaceOne")), QDialogButtonBox::ActionRole)
            ->setProperty("vtRole", QStringLiteral("replace"));
        buttons->addButton(m_st.text(QStringLiteral("ReplaceAll")), QDialogButtonBox::ActionRole)
            ->setProperty("vtRole", QStringLiteral("all"));
    }
    form->addRow(buttons);
    dialog.exec();
}

void TfrmTextEditor::ShowGotoLineDialog()
{
    bool ok = false;
    const int line = QInputDialog::getInt(this, m_st.text(QStringLiteral("GotoTitle")),
                                          m_st.text(QStringLiteral("GotoLine")), 1, 1,
                                          std::max(1, reScript->lines()), 1, &ok);
    if (ok)
        GotoLineCol(line, 1);
}

void TfrmTextEditor::ShowOptionsDialog()
{
    QDialog dialog(this);
    dialog.setWindowTitle(m_st.text(QStringLiteral("IDS_4")));
    auto *form = new QFormLayout(&dialog);
    auto box = [&](const char *id, bool on) {
        auto *c = new QCheckBox(m_st.text(QString::fromLatin1(id)), &dialog);
        c->setChecked(on);
        form->addRow(c);
        return c;
    };
    std::unique_ptr<QSettings> s(OpenSettings());
    QCheckBox *autoIndent = box("AutoIndent", reScript->autoIndent());
    QCheckBox *wantTabs = box("WantTabs", reScript->tabIndents());
    QCheckBox *gutter = box("ShowGutter", reScript->marginWidth(0) > 0);
    QCheckBox *numbers = box("DisplayLineNumbers", reScript->marginLineNumbers(0));
    auto *tab = new QSpinBox(&dialog);
    tab->setRange(1, 16);
    tab->setValue(reScript->tabWidth());
    form->addRow(m_st.text(QStringLiteral("TabWidth")), tab);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    s->setValue(QStringLiteral("AutoIndent"), autoIndent->isChecked());
    s->setValue(QStringLiteral("WantTabs"), wantTabs->isChecked());
    s->setValue(QStringLiteral("ShowGutter"), gutter->isChecked());
    s->setValue(QStringLiteral("DisplayLineNumbers"), numbers->isChecked());
    s->setValue(QStringLiteral("TabWidth"), tab->value());
    hkHTMLSyn1->writeSettings(*s, "Highlighter");
    s.reset();
    LoadSettings();
}

} // namespace vt
