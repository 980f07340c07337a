/*
 * Edits a fixed set of keywords in numbered fields and can fill them from clipboard text. Each
 * text change, typed or set by the program, passes through MarkOverLong, which colours the field.
 * The keywords are recorded when the dialog is shown, and reject compares the fields with that
 * record to decide whether to ask before closing. An import takes its separated keywords from the
 * tfrmtrennzeichen dialog.
 */
#include "submission/schluesselwoerterunit.h"

#include "common/messages.h"
#include "submission/trennzeichenunit.h"
#include "ui/histeditunit.h"
#include "ui/languagefollow.h"
#include "ui/typinglimit.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace vt {

namespace {
// Counted as QString::size() counts, in UTF-16 units.
constexpr int kClipboardLimit = 1024;
}

tfrmkeywords::tfrmkeywords(QWidget *parent)
    : TfrmVTDialogfeld(parent)
{
    setObjectName(QStringLiteral("frmKeywords"));
    SetHelpContext(130);
    resize(470, 520);

    lblNote = new QLabel(pnlMain);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    lblNote->setTextFormat(Qt::RichText);

    auto *grid = new QGridLayout;
    for (int i = 0; i < kKeywordCount; ++i) {
        key[i] = new THistoryEdit(pnlMain);
        key[i]->setObjectName(QStringLiteral("key%1").arg(i + 1));
        LimitTyping(key[i], 30);
        // The name must be set before this line: the first field's history is kept under
        // "KW_Keykey1", so renaming a field changes its history key.
        key[i]->ConfigureHistory(QStringLiteral("KW_Key") + key[i]->objectName());
        connect(key[i], &QLineEdit::textChanged, this, [this, i] { MarkOverLong(key[i]); });
        // The normal colours that MarkOverLong restores; the last field's palette is the one that
        // remains.
        m_fieldPalette = key[i]->palette();
        grid->addWidget(new QLabel(QStringLiteral("%1.").arg(i + 1), pnlMain), i, 0, Qt::AlignRight);
        grid->addWidget(key[i], i, 1);
    }
    auto *layout = new QVBoxLayout(pnlMain);
    layout->addWidget(lblNote);
    layout->addLayout(grid);
    layout->addStretch(1);

    Button4 = new QPushButton(pnlButtons);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setGeometry(0, 6, 90, 23);
    connect(Button4, &QPushButton::clicked, this, &tfrmkeywords::Button4Click);

    FollowLanguage(this, [this] { ApplyLanguage(); });
}

void tfrmkeywords::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    SetWndDescription(m_st.text(QStringLiteral("Description")));
    lblNote->setText(m_st.text(QStringLiteral("Note")));
    btnAbbruch->setText(m_st.text(QStringLiteral("btnAbbruch")));
    Button4->setText(m_st.text(QStringLiteral("Button4")));
    // "Zwischenablage" needs more than the English caption's room.
    Button4->resize(std::max(90, Button4->sizeHint().width()), Button4->height());
    ArrangeButtons();
    const int language = LanguageDispatcher::instance().activeLanguage();
    for (THistoryEdit *edit : key)
        edit->SetLanguage(language);
}

void tfrmkeywords::MarkOverLong(THistoryEdit *edit)
{
    // A keyword the program put in (an import, an older project) may be
    // longer than typing allows: it is kept whole and shown in red.
    if (edit->text().size() <= TypingLimit(edit)) {
        edit->setPalette(m_fieldPalette);
        return;
    }
    QPalette marked = m_fieldPalette;
    marked.setColor(QPalette::Base, Qt::red);
    marked.setColor(QPalette::Text, Qt::white);
    edit->setPalette(marked);
}

QStringList tfrmkeywords::Keywords() const
{
    QStringList out;
    // Empty fields are included, so positions in the list match the fields.
    for (const THistoryEdit *edit : key)
        out << edit->text();
    return out;
}

void tfrmkeywords::showEvent(QShowEvent *event)
{
    TfrmVTDialogfeld::showEvent(event);
    // Spontaneous events come from the window system, for instance on restoring a minimized
    // window; taking the record again then would hide changes already made.
    if (!event->spontaneous())
        m_shown = Keywords();
}

void tfrmkeywords::reject()
{
    // Unchanged keywords close the dialog without a question. If the answer is neither Keep nor
    // Discard, no branch below runs and the dialog stays open.
    const TypedValuesChoice choice = Keywords() == m_shown
                                         ? TypedValuesChoice::Discard
                                         : askAboutTypedValues(m_st.text(QStringLiteral("KeepQuestion")));
    if (choice == TypedValuesChoice::Keep)
        accept();
    else if (choice == TypedValuesChoice::Discard)
        TfrmVTDialogfeld::reject();
}

void tfrmkeywords::Button4Click()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) {
        showInformation(m_st.text(QStringLiteral("ST_3")));
        return;
    }
    QString text = data->text();
    if (text.size() > kClipboardLimit)
        showInformation(m_st.text(QStringLiteral("ST_1")));
    // Cut before the test for emptiness, so 1024 leading blanks count as empty whatever follows
    // them.
    text.truncate(kClipboardLimit);
    if (text.trimmed().isEmpty()) {
        showInformation(m_st.text(QStringLiteral("ST_2")));
        return;
    }
    tfrmtrennzeichen separator(text, this);
    // Cancelling here leaves the fields untouched.
    if (separator.exec() != QDialog::Accepted)
        return;
    // Replaces the content of all fields, so separator.Keywords must hold at least kKeywordCount
    // entries.
    for (int i = 0; i < kKeywordCount; ++i)
        key[i]->setText(separator.Keywords[i]);
}

} // namespace vt
