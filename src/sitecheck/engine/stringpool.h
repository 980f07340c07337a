#pragma once

#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>
#include <QStringList>

#include <iterator>
#include <vector>

namespace vt {

struct TWebFileInfo;

// One copy of each text that many records of a check hold: content types,
// servers, the pages that link to a URL and the links found on a page, which
// repeat across a site. A text is copied at its exact size when it first
// comes in, so what a worker handed over is freed and what is kept lies in
// the memory of the thread that keeps it. Not shared between threads.
class TStringPool : public QSharedData
{
public:
    // Text's number in the pool, added when new.
    quint32 Id(const QString &Text);
    const QString &At(quint32 Id) const { return m_texts[Id]; }
    // The pool's copy of Text.
    QString Intern(const QString &Text) { return Text.isEmpty() ? QString() : At(Id(Text)); }
    // The texts of a record (its lists are pooled by TAddressList).
    void Intern(TWebFileInfo &Info);
    int Count() const { return int(m_texts.size()); }

private:
    void grow();

    std::vector<QString> m_texts;
    // Open addressing: each slot holds a text's number + 1, or 0; at most
    // half of them are used. A slot is a number, not a second copy of the text.
    std::vector<quint32> m_slots;
    // The text asked last: a page's links all name the same page. Held, so
    // its memory cannot be reused for another text.
    QString m_last;
    quint32 m_lastId = 0;
};
using TStringPoolRef = QExplicitlySharedDataPointer<TStringPool>;

// A list of texts kept as numbers into a pool that many lists share: a site
// of 20,000 pages has a million links, most of them to the same few
// thousand addresses. Reads like a QStringList; a list made without a pool
// gets one of its own at its first entry.
class TAddressList
{
public:
    TAddressList() = default;
    explicit TAddressList(TStringPoolRef Pool)
        : m_pool(std::move(Pool))
    {
    }
    TAddressList(const QStringList &Texts, TStringPoolRef Pool = TStringPoolRef());
    TAddressList &operator=(const QStringList &Texts);

    void append(const QString &Text);
    void reserve(qsizetype Count) { m_ids.reserve(size_t(Count)); }
    qsizetype size() const { return qsizetype(m_ids.size()); }
    bool isEmpty() const { return m_ids.empty(); }
    QString at(qsizetype Index) const { return m_pool->At(m_ids[size_t(Index)]); }
    QString value(qsizetype Index) const { return Index >= 0 && Index < size() ? at(Index) : QString(); }
    QStringList toStringList() const;
    // The texts' numbers in the pool, in order.
    const std::vector<quint32> &Ids() const { return m_ids; }
    const TStringPool *Pool() const { return m_pool.data(); }

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = std::ptrdiff_t;
        using pointer = const QString *;
        using reference = const QString &;

        const_iterator(const TStringPool *Pool, std::vector<quint32>::const_iterator At)
            : m_pool(Pool)
            , m_at(At)
        {
        }
        const QString &operator*() const { return m_pool->At(*m_at); }
        const QString *operator->() const { return &m_pool->At(*m_at); }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator==(const const_iterator &Other) const { return m_at == Other.m_at; }
        bool operator!=(const const_iterator &Other) const { return m_at != Other.m_at; }

    private:
        const TStringPool *m_pool;
        std::vector<quint32>::const_iterator m_at;
    };
    const_iterator begin() const { return {m_pool.data(), m_ids.begin()}; }
    const_iterator end() const { return {m_pool.data(), m_ids.end()}; }

    bool operator==(const TAddressList &Other) const;
    bool operator==(const QStringList &Other) const;

private:
    TStringPoolRef m_pool;
    std::vector<quint32> m_ids;
};

} // namespace vt
