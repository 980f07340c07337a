#include "ui/typinglimit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextCursor>
#include <QVariant>
#include <algorithm>

namespace vt {

namespace {

constexpr const char *kLimitProperty = "vtTypingLimit";

// Where an edit that turned before into after put its characters, and how
// many of them fit under cap: the new text keeps [0, keepEnd) and
// [cutEnd, size) of after.
struct Insertion {
    qsizetype keepEnd;
    qsizetype cutEnd;
};

Insertion limitedInsertion(const QString &before, const QString &after, qsizetype cap)
{
    // The edit replaced a middle part of the old text; keep of the
    // inserted characters as many as fit.
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(after.size(), before.size());
    while (prefix < shorter && after[prefix] == before[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && after[after.size() - 1 - suffix] == before[before.size() - 1 - suffix])
        ++suffix;
    const qsizetype inserted = after.size() - prefix - suffix;
    const qsizetype kept = std::clamp<qsizetype>(cap - prefix - suffix, 0, inserted);
    return {prefix + kept, after.size() - suffix};
}

// Keeps the text before each user edit: textEdited comes before
// textChanged, so while it runs the remembered text is the old one.
class TypingGuard : public QObject
{
public:
    TypingGuard(QLineEdit *edit, int limit)
        : QObject(edit)
        , m_edit(edit)
        , m_limit(limit)
        , m_before(edit->text())
    {
        connect(edit, &QLineEdit::textEdited, this, &TypingGuard::Edited);
        // The edit's own text, not the signal's: a change made from within
        // textEdited is followed by a late textChanged with the text before it.
        connect(edit, &QLineEdit::textChanged, this, [this] { m_before = m_edit->text(); });
    }

private:
    void Edited(const QString &after)
    {
        const qsizetype cap = std::max<qsizetype>(m_limit, m_before.size());
        if (after.size() <= cap)
            return;
        const Insertion cut = limitedInsertion(m_before, after, cap);
        m_edit->setText(after.left(cut.keepEnd) + after.mid(cut.cutEnd));
        m_edit->setCursorPosition(int(cut.keepEnd));
        QApplication::beep();
    }

    QLineEdit *m_edit;
    int m_limit;
    QString m_before;
};

} // namespace

void LimitTyping(QLineEdit *edit, int limit)
{
    edit->setProperty(kLimitProperty, limit);
    new TypingGuard(edit, limit);
}

int TypingLimit(const QLineEdit *edit)
{
    return edit->property(kLimitProperty).toInt();
}

TLimitedMemo::TLimitedMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
}

void TLimitedMemo::keyPressEvent(QKeyEvent *event)
{
    const QString before = toPlainText();
    QPlainTextEdit::keyPressEvent(event);
    Limit(before);
}

void TLimitedMemo::inputMethodEvent(QInputMethodEvent *event)
{
    const QString before = toPlainText();
    QPlainTextEdit::inputMethodEvent(event);
    Limit(before);
}

void TLimitedMemo::insertFromMimeData(const QMimeData *source)
{
    // Pastes, drops and the middle mouse button all come this way.
    const QString before = toPlainText();
    QPlainTextEdit::insertFromMimeData(source);
    Limit(before);
}

void TLimitedMemo::Limit(const QString &before)
{
    if (m_limit <= 0)
        return;
    const QString after = toPlainText();
    const qsizetype cap = std::max<qsizetype>(m_limit, before.size());
    if (after.size() <= cap)
        return;
    // The document counts one position per character and per line break,
    // as the plain text does, so the cut is made in place and can be undone.
    const Insertion cut = limitedInsertion(before, after, cap);
    QTextCursor cursor = textCursor();
    cursor.setPosition(int(cut.keepEnd));
    cursor.setPosition(int(cut.cutEnd), QTextCursor::KeepAnchor);
    cursor.joinPreviousEditBlock();
    cursor.removeSelectedText();
    cursor.endEditBlock();
    setTextCursor(cursor);
    QApplication::beep();
}

} // namespace vt
