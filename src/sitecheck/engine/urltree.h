#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QString>

#include <vector>

namespace vt {

class TCheckGrid;
struct TWebFileInfo;

// The hub's URL tree: a root node ("Site links") above the checked URLs of a
// link check, either as a flat list of the grid's rows or as a hierarchy of
// pages with the links found on them. A node keeps an address and the look of
// its row when the tree was built, never the row's record: the records go
// with the next check, the tree may stay. A site of 20,000 pages gives a
// million nodes in the hierarchy, so a node is two numbers; its text is
// made when a view asks for it.
class TURLTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // How a node's row ended: the picture and colour it is drawn with.
    enum TNodeKind : quint8 { nkNone, nkSkipped, nkReached, nkBroken };
    static constexpr int AddressRole = Qt::UserRole; // the node's address (QString)
    static constexpr int KindRole = Qt::UserRole + 1;  // TNodeKind

    explicit TURLTreeModel(QObject *parent = nullptr);

    void SetRootText(const QString &Text);
    // Only the root is left.
    void Clear();
    // Each row's URL under the root, as the grid writes it.
    void ShowList(const TCheckGrid &Grid);
    // For each row, its decoded URL is looked up in the whole tree (without
    // regard to case, depth first, first match) and added under the root
    // when absent; the links of its page are added under that node unless one
    // of the same text is there already.
    void ShowHierarchy(const TCheckGrid &Grid);

    int NodeCount() const { return int(m_nodes.size()); }
    // Nodes looked at while the last tree was built: index look-ups and the
    // steps that order two nodes depth first. It grows with the nodes, never
    // with rows times nodes.
    qint64 Probes() const { return m_probes; }

    QModelIndex RootIndex() const { return index(0, 0); }
    QString Text(const QModelIndex &Index) const;
    QString Address(const QModelIndex &Index) const;
    TNodeKind Kind(const QModelIndex &Index) const;
    static TNodeKind KindOf(const TWebFileInfo *Info);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    // Two numbers: a site of 20,000 pages has a million nodes in the hierarchy.
    struct Node {
        quint32 Address : 30; // in m_addresses
        quint32 Kind : 2;     // TNodeKind
        int Parent;           // -1 for the root
    };
    // The children of a node made in one go lie side by side.
    struct Children {
        int First = -1;
        int Count = 0;
    };
    class Builder;

    void reset();
    int childOf(int Node, int Row) const;
    int childCount(int Node) const;
    int indexInParent(int Node) const;
    int nodeOf(const QModelIndex &Index) const;
    QString textOf(int Node) const;

    std::vector<Node> m_nodes;
    std::vector<QString> m_addresses;
    QHash<int, Children> m_children;          // of the nodes that have any, side by side
    QHash<int, std::vector<int>> m_scattered; // of the root and of nodes given children in several goes
    QHash<int, int> m_positions;              // of the children of those
    bool m_decoded = false;                   // texts are the addresses decoded (the hierarchy)
    QString m_rootText;
    qint64 m_probes = 0;
};

// What tells an address from the page it was found on (or from the start
// of the check): the part below the page's folder, else the path from the
// site on; an address of another site whole.
QString AddressBelow(const QString &Address, const QString &Parent);

} // namespace vt
