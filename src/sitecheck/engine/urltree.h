#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QString>

#include <functional>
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

    // The grid's rows as the hierarchy reads them: a copy, so that the
    // hierarchy can be built on another thread while the grid stays with
    // the window. The links of a page are numbers into a copy of the texts
    // its record shares with others.
    struct TRowCopy {
        QString Url;  // as the grid's first column writes it
        int Row = -1; // the row the grid finds for Url
        TNodeKind Kind = nkNone;
        int Texts = -1;              // in TRowsCopy::Texts
        std::vector<quint32> Links;  // found on the page, as written
    };
    struct TRowsCopy {
        std::vector<TRowCopy> Rows;
        std::vector<std::vector<QString>> Texts;
    };
    static TRowsCopy CopyRows(const TCheckGrid &Grid);

    // The nodes of a tree, built apart from the model that shows them.
    class TNodes
    {
    public:
        TNodes();
        int Count() const { return int(m_nodes.size()); }
        qint64 Probes() const { return m_probes; }

    private:
        friend class TURLTreeModel;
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

        int childOf(int Node, int Row) const;
        int childCount(int Node) const;
        int indexInParent(int Node) const;

        std::vector<Node> m_nodes;
        std::vector<QString> m_addresses;
        QHash<int, Children> m_children;          // of the nodes that have any, side by side
        QHash<int, std::vector<int>> m_scattered; // of the root and of nodes given children in several goes
        QHash<int, int> m_positions;              // of the children of those
        bool m_decoded = false;                   // texts are the addresses decoded (the hierarchy)
        qint64 m_probes = 0;
    };

    // For each row, its decoded URL is looked up in the whole tree (without
    // regard to case, depth first, first match) and added under the root
    // when absent; the links of its page are added under that node unless one
    // of the same text is there already. Runs on any thread; after each row
    // Progress (when given) is told how many rows are done and how many
    // nodes there are, and a false answer stops the build (the nodes are
    // then incomplete).
    // The copy's links are freed row by row as the tree grows.
    static TNodes BuildHierarchy(TRowsCopy Rows, const std::function<bool(int Done, int Nodes)> &Progress = {});

    explicit TURLTreeModel(QObject *parent = nullptr);

    void SetRootText(const QString &Text);
    // Only the root is left.
    void Clear();
    // Each row's URL under the root, as the grid writes it.
    void ShowList(const TCheckGrid &Grid);
    // The hierarchy of the grid's rows, built here and now.
    void ShowHierarchy(const TCheckGrid &Grid);
    // Shows nodes built by BuildHierarchy.
    void ShowNodes(TNodes Nodes);

    int NodeCount() const { return m_t.Count(); }
    // Nodes looked at while the last tree was built: index look-ups, the
    // steps that keep the nodes' depth-first order, and the order labels
    // moved to make room for new nodes. It grows with the nodes, never with
    // rows times nodes nor with the depth of the pages.
    qint64 Probes() const { return m_t.Probes(); }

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
    int nodeOf(const QModelIndex &Index) const;
    QString textOf(int Node) const;

    TNodes m_t;
    QString m_rootText;
};

// What tells an address from the page it was found on (or from the start
// of the check): the part below the page's folder, else the path from the
// site on; an address of another site whole.
QString AddressBelow(const QString &Address, const QString &Parent);

} // namespace vt
