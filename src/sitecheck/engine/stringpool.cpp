#include "sitecheck/engine/stringpool.h"

#include "sitecheck/engine/webfileinfo.h"

namespace vt {

quint32 TStringPool::Id(const QString &Text)
{
    if (Text.constData() == m_last.constData() && Text.size() == m_last.size() && !m_last.isNull())
        return m_lastId;
    auto it = m_ids.constFind(Text);
    if (it == m_ids.constEnd()) {
        const QString copy(Text.constData(), Text.size());
        m_texts.push_back(copy);
        it = m_ids.insert(copy, quint32(m_texts.size() - 1));
    }
    m_last = Text;
    m_lastId = *it;
    return m_lastId;
}

void TStringPool::Intern(TWebFileInfo &Info)
{
    Info.FileType = Intern(Info.FileType);
    Info.Title = Intern(Info.Title);
    Info.Server = Intern(Info.Server);
    Info.Status = Intern(Info.Status);
    Info.ErrorText = Intern(Info.ErrorText);
}

TAddressList::TAddressList(const QStringList &Texts, std::shared_ptr<TStringPool> Pool)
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
        m_pool = std::make_shared<TStringPool>();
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
    if (m_pool == Other.m_pool)
        return m_ids == Other.m_ids;
    return size() == Other.size() && std::equal(begin(), end(), Other.begin());
}

bool TAddressList::operator==(const QStringList &Other) const
{
    return size() == Other.size() && std::equal(begin(), end(), Other.begin());
}

} // namespace vt
