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
// each text (a decoded address without case), the node a depth-first search
// would find first. Each address is given the number of its text once, when
// it is first met; from then on a text is found, and the children of a page
// are told apart, by plain array look-ups. Nodes with the same address have
// the same text; different addresses are compared in full only when their
// texts share a 64-bit key.
class TURLTreeModel::Builder
{
public:
    explicit Builder(TURLTreeModel &Tree)
        : t(Tree)
        , m_depth(Tree.m_nodes.size(), 0) // the root
    {
        m_depth.reserve(Tree.m_nodes.capacity());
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

    struct Link {
        int Address;
        TNodeKind Kind;
    };
    // The address of a link as a page gives it (absolute) and the look of
    // its row: a link to a row keeps the row's copy of the address. Worked
    // out once per address and kept where the address is the link as written.
    Link link(const QString &Absolute, const TCheckGrid &Grid)
    {
        if (const auto it = m_addressIds.constFind(Absolute); it != m_addressIds.constEnd())
            if (size_t(*it) < m_links.size() && m_links[size_t(*it)].Address >= 0)
                return m_links[size_t(*it)];
        const int linked = Grid.RowOf(Absolute);
        const Link l{address(linked >= 0 ? Grid.Cell(linked, 0) : Absolute),
                     linked >= 0 ? KindOf(Grid.Info(linked)) : nkNone};
        if (t.m_addresses[size_t(l.Address)] == Absolute) {
            if (size_t(l.Address) >= m_links.size())
                m_links.resize(t.m_addresses.size(), Link{-1, nkNone});
            m_links[size_t(l.Address)] = l;
        }
        return l;
    }

    int add(int Parent, int Address, TNodeKind Kind)
    {
        const int id = int(t.m_nodes.size());
        if (Parent != m_parent) {
            // Children go to one parent in runs: its entry is looked up once a run.
            m_parent = Parent;
            const auto scattered = t.m_scattered.find(Parent);
            m_list = scattered != t.m_scattered.end() ? &*scattered : nullptr;
            m_run = m_list ? nullptr : &t.m_children[Parent];
        }
        if (m_list) {
            t.m_positions.insert(id, int(m_list->size()));
            m_list->push_back(id);
        } else {
            Children &c = *m_run;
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
                m_list = &*t.m_scattered.insert(Parent, std::move(list));
                m_run = nullptr;
            }
        }
        t.m_nodes.push_back(Node{quint32(Address), quint32(Kind), Parent});
        m_depth.push_back(Parent < 0 ? 0 : m_depth[size_t(Parent)] + 1);
        return id;
    }

    // The node of Address's text that comes first depth first; -1 when none.
    int find(int Address)
    {
        ++t.m_probes;
        return m_first[size_t(textOf(Address))];
    }

    // Node is the one added last: it becomes the first of its text when no
    // node of that text comes before it depth first.
    void index(int Node)
    {
        int &first = m_first[size_t(textOf(int(t.m_nodes[size_t(Node)].Address)))];
        if (first < 0 || newestPrecedes(Node, first))
            first = Node;
    }

    // What Node's children hold, so that holds() tells whether a text is among them.
    void takeChildren(int Node)
    {
        for (int i = 0; i < t.childCount(Node); ++i)
            mark(Node, int(t.m_nodes[size_t(t.childOf(Node, i))].Address));
    }
    bool holds(int Node, int Address) { return m_under[size_t(textOf(Address))] == Node; }
    void mark(int Node, int Address) { m_under[size_t(textOf(Address))] = Node; }

private:
    QString text(int Address) const { return decoded(t.m_addresses[size_t(Address)]).toCaseFolded(); }

    int textOf(int Address)
    {
        if (size_t(Address) >= m_textOf.size())
            m_textOf.resize(t.m_addresses.size(), -1);
        int &id = m_textOf[size_t(Address)];
        if (id >= 0)
            return id;
        const QString mine = text(Address);
        const quint64 k = qHash(mine, 0);
        for (auto it = m_texts.constFind(k); it != m_texts.constEnd() && it.key() == k; ++it) {
            ++t.m_probes;
            if (text(m_textAddress[size_t(*it)]) == mine)
                return id = *it;
        }
        id = int(m_textAddress.size());
        m_texts.insert(k, id);
        m_textAddress.push_back(Address);
        m_first.push_back(-1);
        m_under.push_back(-1);
        return id;
    }

    // Node, the one added last and so the last child of its parent, comes
    // before F in a depth-first walk: F lies in a later branch of one of
    // Node's ancestors. Only F's side is climbed, up to Node's path, which
    // is kept for the parent that takes children now.
    bool newestPrecedes(int Node, int F)
    {
        const int parent = t.m_nodes[size_t(Node)].Parent;
        if (parent != m_pathOf) {
            m_pathOf = parent;
            m_path.assign(size_t(m_depth[size_t(parent)]) + 1, 0);
            for (int a = parent; a >= 0; a = t.m_nodes[size_t(a)].Parent, ++t.m_probes)
                m_path[size_t(m_depth[size_t(a)])] = a;
        }
        int f = F, branch = -1; // branch: the child of f on F's side
        for (int d = m_depth[size_t(f)]; size_t(d) >= m_path.size() || m_path[size_t(d)] != f; --d, ++t.m_probes) {
            branch = f;
            f = t.m_nodes[size_t(f)].Parent;
        }
        if (branch < 0) // F lies above Node
            return false;
        const size_t below = size_t(m_depth[size_t(f)]) + 1;
        const int mine = below < m_path.size() ? m_path[below] : Node;
        return t.indexInParent(mine) < t.indexInParent(branch);
    }

    TURLTreeModel &t;
    QHash<QString, int> m_addressIds;
    std::vector<Link> m_links;             // by address: the link as written (-1: not yet)
    std::vector<int> m_textOf;             // by address: its text
    QMultiHash<quint64, int> m_texts;      // text key: the texts
    std::vector<int> m_textAddress;        // by text: an address of it
    std::vector<int> m_first;              // by text: the first node depth first
    std::vector<int> m_under;              // by text: the node whose children were last found to hold it
    std::vector<int> m_depth;              // by node
    int m_pathOf = -1;                     // the node whose path from the root m_path holds, by depth
    std::vector<int> m_path;
    int m_parent = -1;                     // of the last node added, and its children's entry
    std::vector<int> *m_list = nullptr;
    Children *m_run = nullptr;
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
        build.takeChildren(node);
        const QUrl base(url);
        for (const QString &link : info->LinksOn) {
            const Builder::Link target = build.link(base.resolved(QUrl(link)).toString(), Grid);
            if (build.holds(node, target.Address))
                continue;
            const int child = build.add(node, target.Address, target.Kind);
            build.mark(node, target.Address);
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
