#include "sitecheck/engine/urltree.h"

#include "sitecheck/engine/checkgrid.h"
#include "sitecheck/engine/htmltext.h"
#include "sitecheck/engine/webfileinfo.h"

#include <QMultiHash>
#include <QRegularExpression>
#include <QUrl>

namespace vt {

namespace {

QString decoded(const QString &Address)
{
    return QString::fromStdString(DecodeURL(Address.toStdString()));
}

} // namespace

// What a build needs only while it runs: the addresses met so far and, for
// each text, the node a depth-first search would find first. Texts are
// compared by a 64-bit key of the decoded address without case; nodes with
// the same address have the same text, and only different addresses with
// the same key are compared in full.
class TURLTreeModel::Builder
{
public:
    explicit Builder(TURLTreeModel &Tree)
        : t(Tree)
    {
    }

    int address(const QString &Address)
    {
        const auto it = m_addressIds.constFind(Address);
        if (it != m_addressIds.constEnd())
            return *it;
        const int id = int(t.m_addresses.size());
        t.m_addresses.push_back(Address);
        m_addressIds.insert(Address, id);
        return id;
    }

    int add(int Parent, int Address, TNodeKind Kind)
    {
        const int id = int(t.m_nodes.size());
        if (auto scattered = t.m_scattered.find(Parent); scattered != t.m_scattered.end()) {
            t.m_positions.insert(id, int(scattered->size()));
            scattered->push_back(id);
        } else {
            Children &c = t.m_children[Parent];
            if (c.Count == 0)
                c.First = id;
            if (c.First + c.Count == id) {
                ++c.Count;
            } else {
                // A second go of children for this node: list them apart.
                std::vector<int> list;
                for (int i = 0; i < c.Count; ++i) {
                    t.m_positions.insert(c.First + i, i);
                    list.push_back(c.First + i);
                }
                t.m_positions.insert(id, int(list.size()));
                list.push_back(id);
                t.m_children.remove(Parent);
                t.m_scattered.insert(Parent, std::move(list));
            }
        }
        t.m_nodes.push_back(Node{quint32(Address), quint32(Kind), Parent});
        return id;
    }

    quint64 key(int Address)
    {
        if (size_t(Address) >= m_keys.size())
            m_keys.resize(t.m_addresses.size(), 0);
        quint64 &k = m_keys[size_t(Address)];
        if (k == 0)
            k = qHash(text(Address), 0) | 1; // 0 marks a key not made yet
        return k;
    }

    // The node of Address's text that comes first depth first; -1 when none.
    int find(int Address)
    {
        ++t.m_probes;
        for (auto it = m_first.constFind(key(Address)); it != m_first.constEnd() && it.key() == key(Address); ++it)
            if (sameText(*it, Address))
                return *it;
        return -1;
    }

    // Node is new: it becomes the first of its text when no node of that
    // text comes before it depth first.
    void index(int Node)
    {
        const int a = int(t.m_nodes[size_t(Node)].Address);
        const quint64 k = key(a);
        for (auto it = m_first.find(k); it != m_first.end() && it.key() == k; ++it) {
            if (sameText(*it, a)) {
                if (precedes(Node, *it))
                    *it = Node;
                return;
            }
        }
        m_first.insert(k, Node);
    }

    // The children of Node hold a node of Address's text.
    bool holds(const QMultiHash<quint64, int> &Children, int Address)
    {
        const quint64 k = key(Address);
        for (auto it = Children.constFind(k); it != Children.constEnd() && it.key() == k; ++it)
            if (sameText(*it, Address))
                return true;
        return false;
    }

private:
    QString text(int Address) const { return decoded(t.m_addresses[size_t(Address)]).toCaseFolded(); }

    bool sameText(int Node, int Address)
    {
        const int a = int(t.m_nodes[size_t(Node)].Address);
        if (a == Address)
            return true;
        ++t.m_probes;
        return key(a) == key(Address) && text(a) == text(Address);
    }

    int depth(int Node)
    {
        int d = 0;
        for (; Node > 0; Node = t.m_nodes[size_t(Node)].Parent, ++d)
            ++t.m_probes;
        return d;
    }

    // A comes before B in a depth-first walk.
    bool precedes(int A, int B)
    {
        int da = depth(A), db = depth(B);
        int a = A, b = B;
        for (; da > db; --da)
            a = t.m_nodes[size_t(a)].Parent;
        for (; db > da; --db)
            b = t.m_nodes[size_t(b)].Parent;
        if (a == b) // one lies above the other
            return a == A && A != B;
        while (t.m_nodes[size_t(a)].Parent != t.m_nodes[size_t(b)].Parent) {
            ++t.m_probes;
            a = t.m_nodes[size_t(a)].Parent;
            b = t.m_nodes[size_t(b)].Parent;
        }
        return t.indexInParent(a) < t.indexInParent(b);
    }

    TURLTreeModel &t;
    QHash<QString, int> m_addressIds;
    std::vector<quint64> m_keys;    // by address
    QMultiHash<quint64, int> m_first; // text key: the first node of each text
};

TURLTreeModel::TURLTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
    reset();
}

void TURLTreeModel::SetRootText(const QString &Text)
{
    m_rootText = Text;
    const QModelIndex root = RootIndex();
    emit dataChanged(root, root);
}

void TURLTreeModel::reset()
{
    m_nodes.clear();
    m_nodes.shrink_to_fit();
    m_addresses.clear();
    m_addresses.shrink_to_fit();
    m_children.clear();
    m_scattered.clear();
    m_positions.clear();
    m_probes = 0;
    m_nodes.push_back(Node{0, nkNone, -1});
}

void TURLTreeModel::Clear()
{
    beginResetModel();
    reset();
    endResetModel();
}

void TURLTreeModel::ShowList(const TCheckGrid &Grid)
{
    beginResetModel();
    reset();
    m_decoded = false;
    m_nodes.reserve(size_t(Grid.RowCount()) + 1);
    m_addresses.reserve(size_t(Grid.RowCount()));
    Builder build(*this);
    for (int row = 0; row < Grid.RowCount(); ++row) {
        m_addresses.push_back(Grid.Cell(row, 0));
        build.add(0, row, KindOf(Grid.Info(row)));
    }
    endResetModel();
}

void TURLTreeModel::ShowHierarchy(const TCheckGrid &Grid)
{
    beginResetModel();
    reset();
    m_decoded = true;
    size_t links = 0;
    for (int row = 0; row < Grid.RowCount(); ++row)
        if (const TWebFileInfo *info = Grid.Info(row))
            links += size_t(info->LinksOn.size());
    m_nodes.reserve(1 + size_t(Grid.RowCount()) + links);
    m_scattered.insert(0, {}); // pages found nowhere come one by one
    Builder build(*this);
    QMultiHash<quint64, int> present; // the texts under the current page's node
    for (int row = 0; row < Grid.RowCount(); ++row) {
        const QString url = Grid.Cell(row, 0);
        const int page = build.address(url);
        int node = build.find(page);
        if (node < 0) {
            node = build.add(0, page, KindOf(Grid.Info(row)));
            build.index(node);
        }
        const TWebFileInfo *info = Grid.Info(row);
        if (!info || info->LinksOn.isEmpty())
            continue;
        present.clear();
        for (int i = 0; i < childCount(node); ++i) {
            const int child = childOf(node, i);
            present.insert(build.key(int(m_nodes[size_t(child)].Address)), child);
        }
        const QUrl base(url);
        for (const QString &link : info->LinksOn) {
            const QString absolute = base.resolved(QUrl(link)).toString();
            const int linked = Grid.RowOf(absolute);
            // A link to a row keeps the row's copy of the address.
            const int a = build.address(linked >= 0 ? Grid.Cell(linked, 0) : absolute);
            if (build.holds(present, a))
                continue;
            const int child = build.add(node, a, linked >= 0 ? KindOf(Grid.Info(linked)) : nkNone);
            present.insert(build.key(a), child);
            build.index(child);
        }
    }
    endResetModel();
}

TURLTreeModel::TNodeKind TURLTreeModel::KindOf(const TWebFileInfo *Info)
{
    if (!Info)
        return nkNone;
    if (Info->FileType == u"skip type" || Info->FileType == u"skip external")
        return nkSkipped;
    return Info->Available ? nkReached : nkBroken;
}

int TURLTreeModel::childOf(int Node, int Row) const
{
    if (const auto it = m_scattered.constFind(Node); it != m_scattered.constEnd())
        return it->at(size_t(Row));
    return m_children.value(Node).First + Row;
}

int TURLTreeModel::childCount(int Node) const
{
    if (const auto it = m_scattered.constFind(Node); it != m_scattered.constEnd())
        return int(it->size());
    return m_children.value(Node).Count;
}

int TURLTreeModel::indexInParent(int Node) const
{
    const int parent = m_nodes[size_t(Node)].Parent;
    if (parent < 0)
        return 0;
    if (m_scattered.contains(parent))
        return m_positions.value(Node);
    return Node - m_children.value(parent).First;
}

int TURLTreeModel::nodeOf(const QModelIndex &Index) const
{
    return Index.isValid() ? int(Index.internalId()) : -1;
}

QString TURLTreeModel::textOf(int Node) const
{
    if (Node <= 0)
        return m_rootText;
    const QString &address = m_addresses[size_t(m_nodes[size_t(Node)].Address)];
    return m_decoded ? decoded(address) : address;
}

QString TURLTreeModel::Text(const QModelIndex &Index) const
{
    const int node = nodeOf(Index);
    return node < 0 ? QString() : textOf(node);
}

QString TURLTreeModel::Address(const QModelIndex &Index) const
{
    const int node = nodeOf(Index);
    return node <= 0 ? QString() : m_addresses[size_t(m_nodes[size_t(node)].Address)];
}

TURLTreeModel::TNodeKind TURLTreeModel::Kind(const QModelIndex &Index) const
{
    const int node = nodeOf(Index);
    return node < 0 ? nkNone : TNodeKind(m_nodes[size_t(node)].Kind);
}

QModelIndex TURLTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, quintptr(0)) : QModelIndex();
    const int node = nodeOf(parent);
    if (row >= childCount(node))
        return {};
    return createIndex(row, 0, quintptr(childOf(node, row)));
}

QModelIndex TURLTreeModel::parent(const QModelIndex &child) const
{
    const int node = nodeOf(child);
    if (node <= 0)
        return {};
    const int up = m_nodes[size_t(node)].Parent;
    return createIndex(indexInParent(up), 0, quintptr(up));
}

int TURLTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return 1;
    return parent.column() == 0 ? childCount(nodeOf(parent)) : 0;
}

int TURLTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QString AddressBelow(const QString &Address, const QString &Parent)
{
    const qsizetype scheme = Parent.indexOf(QStringLiteral("://"));
    if (scheme < 0)
        return Address;
    static const QRegularExpression query(QStringLiteral("[?#]"));
    const QString page = Parent.left(Parent.indexOf(query));
    const qsizetype path = page.indexOf(u'/', scheme + 3);
    const QString site = path < 0 ? page : page.left(path);
    // Another site, or another port of this one.
    if (!Address.startsWith(site, Qt::CaseInsensitive)
        || (Address.size() > site.size() && Address[site.size()] != u'/'))
        return Address;
    const QString folder = path < 0 ? site + u'/' : page.left(page.lastIndexOf(u'/') + 1);
    if (Address.size() > folder.size() && Address.startsWith(folder))
        return Address.mid(folder.size());
    return Address.size() > site.size() ? Address.mid(site.size()) : QStringLiteral("/");
}

QVariant TURLTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        // A node shows what tells it from its page; below the root, from the
        // first address, the start of the check.
        const int node = nodeOf(index);
        if (node <= 0)
            return Text(index);
        const int parent = m_nodes[size_t(node)].Parent;
        const int base = parent > 0 ? parent : childOf(0, 0);
        return base > 0 && base != node ? AddressBelow(textOf(node), textOf(base)) : textOf(node);
    }
    case Qt::ToolTipRole:
        return Text(index);
    case AddressRole:
        return Address(index);
    case KindRole:
        return int(Kind(index));
    default:
        return {};
    }
}

} // namespace vt
