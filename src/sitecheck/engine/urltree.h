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
// with the next check, the tree may stay. A site of 20,000 pages gives half a
// million nodes in the hierarchy, so a node is a few numbers; its text is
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
    struct Node {
        int Address = -1; // in m_addresses; -1 for the root
        int Parent = -1;
        int IndexInParent = 0;
        int FirstChild = -1; // children made in one go lie side by side
        int ChildCount = 0;
        TNodeKind Kind = nkNone;
        bool Scattered = false; // children listed in m_scattered
    };
    class Builder;

    void reset();
    int childOf(int Node, int Row) const;
    int childCount(int Node) const;
    int nodeOf(const QModelIndex &Index) const;
    QString textOf(int Node) const;

    std::vector<Node> m_nodes;
    std::vector<QString> m_addresses;
    QHash<int, std::vector<int>> m_scattered; // the root's children, and those made in several goes
    bool m_decoded = false;                   // texts are the addresses decoded (the hierarchy)
    QString m_rootText;
    qint64 m_probes = 0;
};

} // namespace vt
