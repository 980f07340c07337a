#include "editor/engine/formtags.h"

#include "editor/engine/formanalysis.h"

#include <QSet>

#include <algorithm>

namespace vt::editor {

namespace {

thread_local qint64 t_charactersRead = 0;

bool isNameChar(QChar c)
{
    return !c.isSpace() && c != QLatin1Char('>') && c != QLatin1Char('/') && c != QLatin1Char('=');
}

// A "<" at lt that ReadTag does not refuse at once.
bool mayOpenTag(const QString &t, int lt)
{
    const int n = int(t.size());
    int i = lt + 1;
    if (i < n && t.at(i) == QLatin1Char('/'))
        ++i;
    return i < n && t.at(i).isLetter();
}

// ReadTag's walk over a tag as a machine of a few states, so that the walks
// of all tags can run side by side in one pass over the text.
enum class Walk : quint8 {
    Open,     // after "<": "/" or the name's first letter
    Name,
    Between,  // between attributes (white space and "/" are passed over)
    Key,
    AfterKey, // white space after a name: "=" gives a value
    AfterEq,
    Unquoted,
    Double,
    Single,
    Ended, // the ">" that ends the tag
};
constexpr int kWalkStates = int(Walk::Ended);

Walk step(Walk s, QChar c)
{
    for (;;) {
        switch (s) {
        case Walk::Open:
            return Walk::Name;
        case Walk::Name:
            if (isNameChar(c))
                return Walk::Name;
            s = Walk::Between;
            break;
        case Walk::Between:
            if (c.isSpace() || c == QLatin1Char('/'))
                return Walk::Between;
            return c == QLatin1Char('>') ? Walk::Ended : Walk::Key; // a name may begin with "="
        case Walk::Key:
            if (isNameChar(c))
                return Walk::Key;
            s = Walk::AfterKey;
            break;
        case Walk::AfterKey:
            if (c.isSpace())
                return Walk::AfterKey;
            if (c == QLatin1Char('='))
                return Walk::AfterEq;
            s = Walk::Between;
            break;
        case Walk::AfterEq:
            if (c.isSpace())
                return Walk::AfterEq;
            if (c == QLatin1Char('"'))
                return Walk::Double;
            if (c == QLatin1Char('\''))
                return Walk::Single;
            s = Walk::Unquoted;
            break;
        case Walk::Unquoted:
            if (!c.isSpace() && c != QLatin1Char('>'))
                return Walk::Unquoted;
            s = Walk::Between;
            break;
        case Walk::Double:
            return c == QLatin1Char('"') ? Walk::Between : Walk::Double;
        case Walk::Single:
            return c == QLatin1Char('\'') ? Walk::Between : Walk::Single;
        case Walk::Ended:
            return Walk::Ended;
        }
    }
}

} // namespace

QString FormTag::attribute(const QString &key) const
{
    for (const auto &a : attributes) {
        if (a.first == key)
            return a.second;
    }
    return {};
}

bool FormTag::hasAttribute(const QString &key) const
{
    for (const auto &a : attributes) {
        if (a.first == key)
            return true;
    }
    return false;
}

qint64 TagCharactersRead()
{
    return t_charactersRead;
}

namespace {

// ReadTag's work; reached is how far into the text it looked.
bool readTag(const QString &t, int lt, FormTag &tag, int &reached)
{
    const int n = int(t.size());
    int i = lt + 1;
    tag = FormTag();
    tag.start = lt;
    reached = n; // where the tag does not end, the rest of the text was read
    if (i < n && t.at(i) == QLatin1Char('/')) {
        tag.closing = true;
        ++i;
    }
    if (i >= n || !t.at(i).isLetter()) {
        reached = i;
        return false;
    }
    const int nameStart = i;
    while (i < n && isNameChar(t.at(i)))
        ++i;
    tag.name = t.mid(nameStart, i - nameStart).toLower();
    const int attributesStart = i;
    QSet<QString> keys;
    while (i < n) {
        while (i < n && (t.at(i).isSpace() || t.at(i) == QLatin1Char('/')))
            ++i;
        if (i >= n)
            return false;
        if (t.at(i) == QLatin1Char('>')) {
            tag.attributeText = t.mid(attributesStart, i - attributesStart);
            tag.end = reached = i + 1;
            return true;
        }
        const int keyStart = i;
        ++i; // a name may begin with "="
        while (i < n && isNameChar(t.at(i)))
            ++i;
        const QString key = t.mid(keyStart, i - keyStart).toLower();
        int j = i;
        while (j < n && t.at(j).isSpace())
            ++j;
        QString value;
        if (j < n && t.at(j) == QLatin1Char('=')) {
            ++j;
            while (j < n && t.at(j).isSpace())
                ++j;
            if (j < n && (t.at(j) == QLatin1Char('"') || t.at(j) == QLatin1Char('\''))) {
                const QChar quote = t.at(j);
                const int close = int(t.indexOf(quote, j + 1));
                if (close < 0)
                    return false;
                value = t.mid(j + 1, close - j - 1);
                i = close + 1;
            } else {
                const int valueStart = j;
                while (j < n && !t.at(j).isSpace() && t.at(j) != QLatin1Char('>'))
                    ++j;
                value = t.mid(valueStart, j - valueStart);
                i = j;
            }
        }
        if (!keys.contains(key)) { // a browser keeps the first of repeated attributes
            keys.insert(key);
            tag.attributes.append({key, DecodeHtmlText(value)});
        }
    }
    return false;
}

} // namespace

bool ReadTag(const QString &t, int lt, FormTag &tag)
{
    int reached = lt;
    const bool ended = readTag(t, lt, tag, reached);
    t_charactersRead += std::max(1, reached - lt);
    return ended;
}

// Each "<" that may open a tag starts a walk. Walks that reach the same state
// at the same character go on as one, so at most one walk per state is ever
// under way and every character is looked at a few times at most; a walk
// keeps the list of the tags it stands for.
TagEnds::TagEnds(const QString &t)
{
    struct Tags {
        int first = -1, last = -1;
    };
    std::vector<int> next; // the following tag in the same walk's list
    auto join = [&next](Tags &into, const Tags &more) {
        if (more.first < 0)
            return;
        if (into.first < 0)
            into.first = more.first;
        else
            next[size_t(into.last)] = more.first;
        into.last = more.last;
    };
    Tags walks[kWalkStates];
    bool underWay = false;
    const int n = int(t.size());
    for (int p = 0; p < n; ++p) {
        if (!underWay) {
            const int from = p;
            p = int(t.indexOf(QLatin1Char('<'), p));
            t_charactersRead += (p < 0 ? n : p) - from;
            if (p < 0)
                break;
        }
        const QChar c = t.at(p);
        ++t_charactersRead;
        if (underWay) {
            Tags stepped[kWalkStates];
            underWay = false;
            for (int s = 0; s < kWalkStates; ++s) {
                if (walks[s].first < 0)
                    continue;
                ++t_charactersRead;
                const Walk to = step(Walk(s), c);
                if (to == Walk::Ended) {
                    for (int k = walks[s].first; k >= 0; k = next[size_t(k)])
                        m_ends[size_t(k)] = p + 1;
                    continue;
                }
                join(stepped[int(to)], walks[s]);
                underWay = true;
            }
            std::copy(std::begin(stepped), std::end(stepped), std::begin(walks));
        }
        if (c == QLatin1Char('<') && mayOpenTag(t, p)) {
            const int k = int(m_starts.size());
            m_starts.push_back(p);
            m_ends.push_back(-1);
            next.push_back(-1);
            join(walks[int(Walk::Open)], Tags{k, k});
            underWay = true;
        }
    }
}

int TagEnds::End(int lt) const
{
    const auto it = std::lower_bound(m_starts.begin(), m_starts.end(), lt);
    return it != m_starts.end() && *it == lt ? m_ends[size_t(it - m_starts.begin())] : -1;
}

void ScanTags(const QString &t, const std::function<bool(const FormTag &)> &visit)
{
    const TagEnds ends(t);
    const int n = int(t.size());
    int i = 0;
    while (i < n) {
        const int lt = int(t.indexOf(QLatin1Char('<'), i));
        if (lt < 0)
            break;
        if (t.mid(lt, 4) == QLatin1String("<!--")) {
            const int close = int(t.indexOf(QLatin1String("-->"), lt + 4));
            i = close < 0 ? n : close + 3;
            continue;
        }
        if (lt + 1 < n && (t.at(lt + 1) == QLatin1Char('!') || t.at(lt + 1) == QLatin1Char('?'))) {
            const int close = int(t.indexOf(QLatin1Char('>'), lt));
            i = close < 0 ? n : close + 1;
            continue;
        }
        FormTag tag;
        if (ends.End(lt) < 0 || !ReadTag(t, lt, tag)) {
            i = lt + 1;
            continue;
        }
        if (!visit(tag))
            return;
        i = tag.end;
        static const QStringList rawText = {QStringLiteral("script"), QStringLiteral("style"),
                                            QStringLiteral("textarea"), QStringLiteral("title")};
        if (!tag.closing && rawText.contains(tag.name)) {
            const int close = int(t.indexOf(QStringLiteral("</") + tag.name, i, Qt::CaseInsensitive));
            if (close < 0)
                return;
            i = close;
        }
    }
}

} // namespace vt::editor
