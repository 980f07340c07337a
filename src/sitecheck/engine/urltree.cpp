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
//
// Which of two nodes a depth-first search meets first is read from order
// labels: every node has an opening entry in one list in depth-first order,
// and a node with children a closing one after its subtree. New children of
// a node go just before its closing entry, so nothing is ever climbed,
// however deep the node lies; most nodes never have children, and the
// closing entries they would carry are never made. The list is cut into groups of neighbouring entries:
// an entry's label is its group's number, which grows along the list of
// groups, and its own number inside the group. A full group is split in
// halves, with their entries numbered evenly; a new group gets a number
// between its neighbours, and when they leave none, the groups after the
// first are spread out again over as few of them as make room (the list
// labelling of Dietz and Sleator). Groups are split once every few dozen
// entries, so each entry costs a few steps whatever the size of the tree.
class TURLTreeModel::TNodes::Builder
{
public:
    explicit Builder(TNodes &Tree, const std::vector<TRowCopy> *Rows = nullptr)
        : t(Tree)
        , m_rows(Rows)
    {
        if (!Rows)
            return;
        // Every row's address is known from the start, with its row: a link
        // to a row finds it with its own address and keeps the row's copy of
        // the text, so each address is held once.
        for (const TRowCopy &row : *Rows) {
            const int id = address(row.Url);
            if (size_t(id) >= m_rowAt.size())
                m_rowAt.resize(size_t(id) + 1, -1);
            m_rowAt[size_t(id)] = row.Row;
        }
        // The root's two entries, alone in the first group.
        m_closings.insert(0, 0);
        m_group = {0};
        m_local = {0};
        m_next = {closingEntry(0)};
        m_closingGroup = {0};
        m_closingLocal = {quint16(kLocalEnd - 1)};
        m_closingNext = {-1};
        m_groups.push_back(Group{0, 0, 2, -1});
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
    // its row, when it has one.
    Link link(const QString &Absolute)
    {
        const int id = address(Absolute);
        const int row = size_t(id) < m_rowAt.size() ? m_rowAt[size_t(id)] : -1;
        return {id, row >= 0 && size_t(row) < m_rows->size() ? (*m_rows)[size_t(row)].Kind : nkNone};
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
        return id;
    }

    // The entry after which new children of Node go: the last entry of its
    // last child's subtree (that child's closing entry, or its opening one
    // when it has no children), or Node's own opening entry.
    int lastEntry(int Node) const
    {
        const int count = t.childCount(Node);
        if (count == 0)
            return opening(Node);
        const int last = t.childOf(Node, count - 1);
        const auto closing = m_closings.constFind(last);
        return closing != m_closings.constEnd() ? closingEntry(*closing) : opening(last);
    }

    // The nodes from First on, new children of one node, go into the order
    // after the entry After; the node gets its closing entry after them with
    // its first children.
    void place(int After, int First)
    {
        const size_t nodes = t.m_nodes.size();
        if (m_next.capacity() < nodes) {
            m_group.reserve(t.m_nodes.capacity());
            m_local.reserve(t.m_nodes.capacity());
            m_next.reserve(t.m_nodes.capacity());
        }
        m_group.resize(nodes, -1);
        m_local.resize(nodes, 0);
        m_next.resize(nodes, -1);
        std::vector<int> fresh;
        fresh.reserve(nodes - size_t(First) + 1);
        for (int n = First; n < int(nodes); ++n)
            fresh.push_back(opening(n));
        const int parent = t.m_nodes[size_t(First)].Parent;
        if (!m_closings.contains(parent)) {
            const int closing = int(m_closingNext.size());
            m_closings.insert(parent, closing);
            m_closingGroup.push_back(-1);
            m_closingLocal.push_back(0);
            m_closingNext.push_back(-1);
            fresh.push_back(closingEntry(closing));
        }
        insertAfter(After, fresh);
    }

    // The node of Address's text that comes first depth first; -1 when none.
    int find(int Address)
    {
        ++t.m_probes;
        return m_first[size_t(textOf(Address))];
    }

    // Node, placed in the order, becomes the first of its text when no node
    // of that text comes before it depth first.
    void index(int Node)
    {
        ++t.m_probes;
        int &first = m_first[size_t(textOf(int(t.m_nodes[size_t(Node)].Address)))];
        if (first < 0 || before(opening(Node), opening(first)))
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
    // Groups are numbered below kEnd, entries inside a group below kLocalEnd.
    // Two bytes are enough inside a group of at most 64 entries, numbered
    // about a thousand apart when it is cut; they keep a large tree's order
    // small while it is built.
    static constexpr quint64 kEnd = quint64(1) << 62;
    static constexpr quint64 kLocalEnd = quint64(1) << 16;
    static constexpr int kGroupMax = 64;
    struct Group {
        quint64 Label;
        int First; // its first entry; the others follow it in the list
        int Size;
        int Next;  // the group after it (-1: none)
    };

    // Entries: a node's opening entry is the node's number; closing entry k
    // is -2 - k (-1 is no entry).
    static int opening(int Node) { return Node; }
    static int closingEntry(int Closing) { return -2 - Closing; }
    int &group(int E) { return E >= 0 ? m_group[size_t(E)] : m_closingGroup[size_t(-2 - E)]; }
    int group(int E) const { return E >= 0 ? m_group[size_t(E)] : m_closingGroup[size_t(-2 - E)]; }
    quint16 &local(int E) { return E >= 0 ? m_local[size_t(E)] : m_closingLocal[size_t(-2 - E)]; }
    quint16 local(int E) const { return E >= 0 ? m_local[size_t(E)] : m_closingLocal[size_t(-2 - E)]; }
    int &next(int E) { return E >= 0 ? m_next[size_t(E)] : m_closingNext[size_t(-2 - E)]; }

    bool before(int A, int B) const
    {
        const quint64 a = m_groups[size_t(group(A))].Label, b = m_groups[size_t(group(B))].Label;
        return a != b ? a < b : local(A) < local(B);
    }

    // Puts Entries, in their order, right after the entry X: numbered in
    // the room X's group has after X, or by splitting the group.
    void insertAfter(int X, const std::vector<int> &Entries)
    {
        const int g = group(X);
        const int y = next(X);
        const quint64 bound = y != -1 && group(y) == g ? local(y) : kLocalEnd;
        const quint64 count = Entries.size();
        int at = X;
        for (const int e : Entries) {
            next(at) = e;
            group(e) = g;
            at = e;
        }
        next(at) = y;
        m_groups[size_t(g)].Size += int(count);
        const quint64 step = (bound - local(X)) / (count + 1);
        if (m_groups[size_t(g)].Size <= kGroupMax && step > 0) {
            quint64 number = local(X);
            for (const int e : Entries)
                local(e) = quint16(number += step);
            t.m_probes += qint64(count);
            return;
        }
        split(g);
    }

    // Cuts the group into groups of half the most entries, each numbered
    // evenly; the new ones follow it in the list of groups.
    void split(int G)
    {
        std::vector<int> entries;
        entries.reserve(size_t(m_groups[size_t(G)].Size));
        for (int e = m_groups[size_t(G)].First; e != -1 && group(e) == G; e = next(e))
            entries.push_back(e);
        t.m_probes += qint64(entries.size());
        const size_t half = kGroupMax / 2;
        std::vector<int> added;
        for (size_t from = 0; from < entries.size(); from += half) {
            const size_t size = std::min(half, entries.size() - from);
            int part = G;
            if (from > 0) {
                part = int(m_groups.size());
                m_groups.push_back(Group{0, entries[from], 0, -1});
                added.push_back(part);
            }
            m_groups[size_t(part)].Size = int(size);
            const quint64 step = kLocalEnd / (size + 1);
            for (size_t i = 0; i < size; ++i) {
                group(entries[from + i]) = part;
                local(entries[from + i]) = quint16((i + 1) * step);
            }
        }
        if (!added.empty())
            insertGroupsAfter(G, added);
    }

    // Puts the groups Added, in their order, right after the group X. The j
    // groups that follow X are walked until the numbers between X and the
    // j-th leave room for more than (j + new groups) squared; the new groups
    // and the j - 1 before it are then spread evenly over that room.
    void insertGroupsAfter(int X, const std::vector<int> &Added)
    {
        const quint64 from = m_groups[size_t(X)].Label;
        const quint64 count = Added.size();
        auto label = [this](int g) { return g >= 0 ? m_groups[size_t(g)].Label : kEnd; };
        int y = m_groups[size_t(X)].Next;
        quint64 j = 1;
        while (y >= 0 && label(y) - from <= (j + count) * (j + count)) {
            y = m_groups[size_t(y)].Next;
            ++j;
            ++t.m_probes;
        }
        const quint64 step = (label(y) - from) / (j + count);
        const int old = m_groups[size_t(X)].Next;
        int at = X;
        for (const int g : Added) {
            m_groups[size_t(at)].Next = g;
            at = g;
        }
        m_groups[size_t(at)].Next = old;
        if (step == 0) { // full: never with fewer than 2^31 entries
            relabelGroups();
            return;
        }
        quint64 next = from;
        for (const int g : Added)
            m_groups[size_t(g)].Label = next += step;
        for (int g = old; g != y; g = m_groups[size_t(g)].Next, ++t.m_probes)
            m_groups[size_t(g)].Label = next += step;
    }

    void relabelGroups()
    {
        const quint64 step = kEnd / (m_groups.size() + 1);
        quint64 label = 0;
        for (int g = 0; g >= 0; g = m_groups[size_t(g)].Next, ++t.m_probes)
            m_groups[size_t(g)].Label = label += step;
    }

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

    TNodes &t;
    const std::vector<TRowCopy> *m_rows;
    QHash<QString, int> m_addressIds;
    std::vector<int> m_rowAt;              // by address: the row the grid finds for it (-1: none)
    std::vector<int> m_textOf;             // by address: its text
    QMultiHash<quint64, int> m_texts;      // text key: the texts
    std::vector<int> m_textAddress;        // by text: an address of it
    std::vector<int> m_first;              // by text: the first node depth first
    std::vector<int> m_under;              // by text: the node whose children were last found to hold it
    std::vector<int> m_group;              // by opening entry: its group
    std::vector<quint16> m_local;          // by opening entry: its number in the group
    std::vector<int> m_next;               // by opening entry: the entry after it in depth-first order (-1: none)
    QHash<int, int> m_closings;            // by node with children: its closing entry's number
    std::vector<int> m_closingGroup;       // the same for closing entries
    std::vector<quint16> m_closingLocal;
    std::vector<int> m_closingNext;
    std::vector<Group> m_groups;
    int m_parent = -1;                     // of the last node added, and its children's entry
    std::vector<int> *m_list = nullptr;
    Children *m_run = nullptr;
};

TURLTreeModel::TNodes::TNodes()
{
    m_nodes.push_back(Node{0, nkNone, -1});
}

TURLTreeModel::TRowsCopy TURLTreeModel::CopyRows(const TCheckGrid &Grid)
{
    TRowsCopy copy;
    copy.Rows.resize(size_t(Grid.RowCount()));
    QHash<const TStringPool *, int> pools;
    for (int row = 0; row < Grid.RowCount(); ++row) {
        TRowCopy &r = copy.Rows[size_t(row)];
        r.Url = Grid.Cell(row, 0);
        r.Row = Grid.RowOf(r.Url);
        const TWebFileInfo *info = Grid.Info(row);
        r.Kind = KindOf(info);
        if (!info || info->LinksOn.isEmpty())
            continue;
        const TStringPool *pool = info->LinksOn.Pool();
        auto known = pools.constFind(pool);
        if (known == pools.constEnd()) {
            std::vector<QString> texts(size_t(pool->Count()));
            for (int i = 0; i < pool->Count(); ++i)
                texts[size_t(i)] = pool->At(quint32(i));
            known = pools.insert(pool, int(copy.Texts.size()));
            copy.Texts.push_back(std::move(texts));
        }
        r.Texts = *known;
        r.Links = info->LinksOn.Ids();
    }
    return copy;
}

TURLTreeModel::TNodes TURLTreeModel::BuildHierarchy(TRowsCopy Copy,
                                                    const std::function<bool(int Done, int Nodes)> &Progress)
{
    std::vector<TRowCopy> &Rows = Copy.Rows;
    TNodes t;
    t.m_decoded = true;
    size_t links = 0;
    for (const TRowCopy &row : Rows)
        links += row.Links.size();
    t.m_nodes.reserve(1 + Rows.size() + links);
    t.m_scattered.insert(0, {}); // pages found nowhere come one by one
    TNodes::Builder build(t, &Rows);
    for (size_t r = 0; r < Rows.size(); ++r) {
        if (Progress && r > 0 && !Progress(int(r), t.Count()))
            return t;
        const TRowCopy &row = Rows[r];
        const int page = build.address(row.Url);
        int node = build.find(page);
        if (node < 0) {
            const int after = build.lastEntry(0);
            node = build.add(0, page, row.Kind);
            build.place(after, node);
            build.index(node);
        }
        if (row.Links.empty())
            continue;
        build.takeChildren(node);
        const int after = build.lastEntry(node);
        const int first = t.Count();
        const QUrl base(row.Url);
        const std::vector<QString> &texts = Copy.Texts[size_t(row.Texts)];
        for (const quint32 id : row.Links) {
            const TNodes::Builder::Link target = build.link(base.resolved(QUrl(texts[id])).toString());
            if (build.holds(node, target.Address))
                continue;
            build.add(node, target.Address, target.Kind);
            build.mark(node, target.Address);
        }
        // The tree grows with every row; the copy of the links shrinks with it.
        std::vector<quint32>().swap(Rows[r].Links);
        if (first == t.Count())
            continue;
        build.place(after, first);
        for (int child = first; child < t.Count(); ++child)
            build.index(child);
    }
    if (Progress)
        Progress(int(Rows.size()), t.Count());
    return t;
}

TURLTreeModel::TURLTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void TURLTreeModel::SetRootText(const QString &Text)
{
    m_rootText = Text;
    const QModelIndex root = RootIndex();
    emit dataChanged(root, root);
}

void TURLTreeModel::Clear()
{
    ShowNodes(TNodes());
}

void TURLTreeModel::ShowNodes(TNodes Nodes)
{
    beginResetModel();
    m_t = std::move(Nodes);
    endResetModel();
}

void TURLTreeModel::ShowList(const TCheckGrid &Grid)
{
    TNodes t;
    t.m_nodes.reserve(size_t(Grid.RowCount()) + 1);
    t.m_addresses.reserve(size_t(Grid.RowCount()));
    TNodes::Builder build(t);
    for (int row = 0; row < Grid.RowCount(); ++row) {
        t.m_addresses.push_back(Grid.Cell(row, 0));
        build.add(0, row, KindOf(Grid.Info(row)));
    }
    ShowNodes(std::move(t));
}

void TURLTreeModel::ShowHierarchy(const TCheckGrid &Grid)
{
    ShowNodes(BuildHierarchy(CopyRows(Grid)));
}

TURLTreeModel::TNodeKind TURLTreeModel::KindOf(const TWebFileInfo *Info)
{
    if (!Info)
        return nkNone;
    if (Info->FileType == u"skip type" || Info->FileType == u"skip external")
        return nkSkipped;
    return Info->Available ? nkReached : nkBroken;
}

int TURLTreeModel::TNodes::childOf(int Node, int Row) const
{
    if (const auto it = m_scattered.constFind(Node); it != m_scattered.constEnd())
        return it->at(size_t(Row));
    return m_children.value(Node).First + Row;
}

int TURLTreeModel::TNodes::childCount(int Node) const
{
    if (const auto it = m_scattered.constFind(Node); it != m_scattered.constEnd())
        return int(it->size());
    return m_children.value(Node).Count;
}

int TURLTreeModel::TNodes::indexInParent(int Node) const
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
    const QString &address = m_t.m_addresses[size_t(m_t.m_nodes[size_t(Node)].Address)];
    return m_t.m_decoded ? decoded(address) : address;
}

QString TURLTreeModel::Text(const QModelIndex &Index) const
{
    const int node = nodeOf(Index);
    return node < 0 ? QString() : textOf(node);
}

QString TURLTreeModel::Address(const QModelIndex &Index) const
{
    const int node = nodeOf(Index);
    return node <= 0 ? QString() : m_t.m_addresses[size_t(m_t.m_nodes[size_t(node)].Address)];
}

TURLTreeModel::TNodeKind TURLTreeModel::Kind(const QModelIndex &Index) const
{
    const int node = nodeOf(Index);
    return node < 0 ? nkNone : TNodeKind(m_t.m_nodes[size_t(node)].Kind);
}

QModelIndex TURLTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, quintptr(0)) : QModelIndex();
    const int node = nodeOf(parent);
    if (row >= m_t.childCount(node))
        return {};
    return createIndex(row, 0, quintptr(m_t.childOf(node, row)));
}

QModelIndex TURLTreeModel::parent(const QModelIndex &child) const
{
    const int node = nodeOf(child);
    if (node <= 0)
        return {};
    const int up = m_t.m_nodes[size_t(node)].Parent;
    return createIndex(m_t.indexInParent(up), 0, quintptr(up));
}

int TURLTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return 1;
    return parent.column() == 0 ? m_t.childCount(nodeOf(parent)) : 0;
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
        const int parent = m_t.m_nodes[size_t(node)].Parent;
        const int base = parent > 0 ? parent : m_t.childOf(0, 0);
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
