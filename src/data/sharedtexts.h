#pragma once

#include <QSet>
#include <QString>

namespace vt {

// Texts that recur from entry to entry of a project's lists (the names and
// pages of the services, the messages) are kept once while a file is read,
// and every entry shares that one copy.
class SharedTexts
{
public:
    QString take(const QString &text)
    {
        if (text.size() > kLongest)
            return text;
        const auto known = m_texts.constFind(text);
        if (known != m_texts.cend())
            return *known;
        m_texts.insert(text);
        return text;
    }

private:
    // A longer text is rarely repeated; keeping it would cost more than it
    // saves.
    static constexpr qsizetype kLongest = 160;
    QSet<QString> m_texts;
};

} // namespace vt
