/*
 * Stores each distinct text once and hands out a number for it, so that lists can hold numbers
 * instead of strings. Id() finds or adds a text through a hash table that grow() rebuilds, and
 * TAddressList passes each appended text through it. Texts are only ever added, so a number stays
 * valid as long as its pool.
 */
#include "sitecheck/engine/stringpool.h"

#include "sitecheck/engine/webfileinfo.h"

namespace vt {

quint32 TStringPool::Id(const QString &Text)
{
    if (Text.constData() == m_last.constData() && Text.size() == m_last.size() && !m_last.isNull())
        return m_lastId;
    // Growing before the search keeps a slot free, which is what ends the probing loop: with 32
    // texts in 64 slots, 64 < 66 doubles the table to 128.
    if (m_slots.size() < 2 * (m_texts.size() + 1))
        grow();
    const size_t mask = m_slots.size() - 1;
    size_t slot = qHash(Text) & mask;
    for (; m_slots[slot] != 0; slot = (slot + 1) & mask) {
        if (m_texts[m_slots[slot] - 1] == Text) {
            m_last = Text;
            m_lastId = m_slots[slot] - 1;
            return m_lastId;
        }
    }
    m_texts.push_back(QString(Text.constData(), Text.size()));
    m_slots[slot] = quint32(m_texts.size());
    // Holds the caller's buffer, not the pool's copy, so the next call with that same buffer
    // passes the pointer test above.
    m_last = Text;
    m_lastId = quint32(m_texts.size() - 1);
    return m_lastId;
}

void TStringPool::grow()
{
    m_slots.assign(std::max<size_t>(64, 2 * m_slots.size()), 0);
    const size_t mask = m_slots.size() - 1;
    // The texts keep their numbers; only their slots change, because the mask did.
    for (size_t id = 0; id < m_texts.size(); ++id) {
        size_t slot = qHash(m_texts[id]) & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = quint32(id + 1);
    }
}

void TStringPool::Intern(TWebFileInfo &Info)
{
    Info.FileType = Intern(Info.FileType);
    Info.Title = Intern(Info.Title);
    Info.Server = Intern(Info.Server);
    Info.Status = Intern(Info.Status);
    Info.ErrorText = Intern(Info.ErrorText);
}

TAddressList::TAddressList(const QStringList &Texts, TStringPoolRef Pool)
    : m_pool(std::move(Pool))
{
    m_ids.reserve(size_t(Texts.size()));
    for (const QString &text : Texts)
        append(text);
}

TAddressList &TAddressList::operator=(const QStringList &Texts)
{
    *this = TAddressList(Texts, m_pool);
    return *this;
}

void TAddressList::append(const QString &Text)
{
    if (!m_pool)
        m_pool = TStringPoolRef(new TStringPool);
    m_ids.push_back(m_pool->Id(Text));
}

QStringList TAddressList::toStringList() const
{
    QStringList texts;
    texts.reserve(size());
    for (const QString &text : *this)
        texts.append(text);
    return texts;
}

bool TAddressList::operator==(const TAddressList &Other) const
{
    // Within one pool equal texts have equal numbers, so no text is read.
    if (m_pool == Other.m_pool)
        return m_ids == Other.m_ids;
    return size() == Other.size() && std::equal(begin(), end(), Other.begin());
}

bool TAddressList::operator==(const QStringList &Other) const
{
    return size() == Other.size() && std::equal(begin(), end(), Other.begin());
}

} // namespace vt
