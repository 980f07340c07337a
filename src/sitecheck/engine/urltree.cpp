#include "sitecheck/engine/urltree.h"

#include "sitecheck/engine/checkgrid.h"
#include "sitecheck/engine/htmltext.h"
#include "sitecheck/engine/webfileinfo.h"

#include <QSet>
#include <QUrl>

namespace vt {

namespace {

QString decoded(const QString &Address)
{
    return QString::fromStdString(DecodeURL(Address.toStdString()));
}

} // namespace

// What a build needs only while it runs: the addresses met so far and, for
// each text, the node a depth-first search would find first.
class TURLTreeModel::Builder
{
public:
    explicit Builder(TURLTreeModel &Tree)
        : t(Tree)
    {
    }

    int add(int Parent, const QString &Address, TNodeKind Kind)
    {
        const int id = int(t.m_nodes.size());
        Node n;
        n.Address = address(Address);
        n.Parent = Parent;
        n.Kind = Kind;
        Node &p = t.m_nodes[Parent];
        if (!p.Scattered && p.ChildCount > 0 && p.FirstChild + p.ChildCount != id) {
            // A second go of children for this node: list them apart.
            std::vector<int> &list = t.m_scattered[Parent];
            for (int i = 0; i < p.ChildCount; ++i)
                list.push_back(p.FirstChild + i);
            p.Scattered = true;
            p.FirstChild = -1;
            p.ChildCount = 0;
        }
        if (p.Scattered) {
            std::vector<int> &list = t.m_scattered[Parent];
            n.IndexInParent = int(list.size());
            list.push_back(id);
        } else {
            if (p.ChildCount == 0)
                p.FirstChild = id;
            n.IndexInParent = p.ChildCount++;
        }
        t.m_nodes.push_back(n);
        return id;
    }

    // The node a depth-first search for Key finds first; -1 when none.
    int find(const QString &Key)
    {
        ++t.m_probes;
        return m_first.value(Key, -1);
    }

    // Node is new: it becomes the first of its text when no node of that
    // text comes before it depth first.
    void index(int Node, const QString &Key)
    {
        auto it = m_first.find(Key);
        if (it == m_first.end())
            m_first.insert(Key, Node);
        else if (precedes(Node, *it))
            *it = Node;
    }

private:
    int address(const QString &Address)
    {
        const auto it = m_addresses.constFind(Address);
        if (it != m_addresses.constEnd())
            return *it;
        const int id = int(t.m_addresses.size());
        t.m_addresses.push_back(Address);
        m_addresses.insert(Address, id);
        return id;
    }

    int depth(int Node)
    {
        int d = 0;
        for (; Node > 0; Node = t.m_nodes[Node].Parent, ++d)
            ++t.m_probes;
        return d;
    }

    // A comes before B in a depth-first walk.
    bool precedes(int A, int B)
    {
        int da = depth(A), db = depth(B);
        int a = A, b = B;
        for (; da > db; --da)
            a = t.m_nodes[a].Parent;
        for (; db > da; --db)
            b = t.m_nodes[b].Parent;
        if (a == b) // one lies above the other
            return a == A && A != B;
        while (t.m_nodes[a].Parent != t.m_nodes[b].Parent) {
            ++t.m_probes;
            a = t.m_nodes[a].Parent;
            b = t.m_nodes[b].Parent;
        }
        return t.m_nodes[a].IndexInParent < t.m_nodes[b].IndexInParent;
    }

    TURLTreeModel &t;
    QHash<QString, int> m_addresses;
    QHash<QString, int> m_first; // case-folded text: the first node of that text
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
    m_scattered.clear();
    m_probes = 0;
    Node root;
    root.Scattered = true;
    m_nodes.push_back(root);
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
    Builder build(*this);
    m_nodes.reserve(size_t(Grid.RowCount()) + 1);
    for (int row = 0; row < Grid.RowCount(); ++row)
        build.add(0, Grid.Cell(row, 0), KindOf(Grid.Info(row)));
    endResetModel();
}

void TURLTreeModel::ShowHierarchy(const TCheckGrid &Grid)
{
    beginResetModel();
    reset();
    m_decoded = true;
    Builder build(*this);
    QSet<QString> present; // texts under the current page's node
    for (int row = 0; row < Grid.RowCount(); ++row) {
        const QString url = Grid.Cell(row, 0);
        const QString key = decoded(url).toCaseFolded();
        int node = build.find(key);
        if (node < 0) {
            node = build.add(0, url, KindOf(Grid.Info(row)));
            build.index(node, key);
        }
        const TWebFileInfo *info = Grid.Info(row);
        if (!info || info->LinksOn.isEmpty())
            continue;
        present.clear();
        for (int i = 0; i < childCount(node); ++i) {
            ++m_probes;
            present.insert(textOf(childOf(node, i)).toCaseFolded());
        }
        const QUrl base(url);
        for (const QString &link : info->LinksOn) {
            const QString absolute = base.resolved(QUrl(link)).toString();
            const QString text = decoded(absolute).toCaseFolded();
            if (present.contains(text))
                continue;
            present.insert(text);
            const int linked = Grid.RowOf(absolute);
            const int child = build.add(node, absolute, linked >= 0 ? KindOf(Grid.Info(linked)) : nkNone);
            build.index(child, text);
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
    const struct Node &n = m_nodes[Node];
    if (!n.Scattered)
        return n.FirstChild + Row;
    return m_scattered.value(Node).at(size_t(Row));
}

int TURLTreeModel::childCount(int Node) const
{
    const struct Node &n = m_nodes[Node];
    if (!n.Scattered)
        return n.ChildCount;
    const auto it = m_scattered.constFind(Node);
    return it == m_scattered.constEnd() ? 0 : int(it->size());
}

int TURLTreeModel::nodeOf(const QModelIndex &Index) const
{
    return Index.isValid() ? int(Index.internalId()) : -1;
}

QString TURLTreeModel::textOf(int Node) const
{
    if (Node <= 0)
        return m_rootText;
    const QString &address = m_addresses[size_t(m_nodes[Node].Address)];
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
    return node <= 0 ? QString() : m_addresses[size_t(m_nodes[node].Address)];
}

TURLTreeModel::TNodeKind TURLTreeModel::Kind(const QModelIndex &Index) const
{
    const int node = nodeOf(Index);
    return node < 0 ? nkNone : m_nodes[node].Kind;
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
    const int up = m_nodes[node].Parent;
    return createIndex(up == 0 ? 0 : m_nodes[up].IndexInParent, 0, quintptr(up));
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

QVariant TURLTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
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
