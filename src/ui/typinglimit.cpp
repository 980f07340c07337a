#include "ui/typinglimit.h"

#include <QApplication>
#include <QLineEdit>
#include <QVariant>
#include <algorithm>

namespace vt {

namespace {

constexpr const char *kLimitProperty = "vtTypingLimit";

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
        // The edit replaced a middle part of the old text; keep of the
        // inserted characters as many as fit.
        qsizetype prefix = 0;
        const qsizetype shorter = std::min(after.size(), m_before.size());
        while (prefix < shorter && after[prefix] == m_before[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < shorter - prefix
               && after[after.size() - 1 - suffix] == m_before[m_before.size() - 1 - suffix])
            ++suffix;
        const qsizetype inserted = after.size() - prefix - suffix;
        const qsizetype kept = std::clamp<qsizetype>(cap - prefix - suffix, 0, inserted);
        const QString limited = after.left(prefix + kept) + after.right(suffix);
        m_edit->setText(limited);
        m_edit->setCursorPosition(int(prefix + kept));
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

} // namespace vt
