/*
 * Checks the tree model that shows the outcome of a link check, either as a flat list of rows or
 * as a hierarchy of pages and their links. Small sites are described as row specs and turned into
 * a grid with its records. For the hierarchy, a deliberately simple builder makes a second tree
 * from the same grid by searching everything, and the two are compared node by node. Other tests
 * bound the model's count of lookup steps, so that a slow but correct build also fails.
 */
#include "sitecheck/engine/checkgrid.h"
#include "sitecheck/engine/htmltext.h"
#include "sitecheck/engine/urltree.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

using namespace vt;

namespace {

// Type and availability together decide the node's kind: an available page counts as reached, an
// unavailable one without a type as broken, and one with a "skip" type as skipped.
struct RowSpec {
    QString url;
    QString type; // "skip type", "skip external", "text/html", ...
    bool available;
    QStringList links;
};

// A grid as a link check leaves it: one row per URL with its record.
struct Site {
    TCheckGrid grid;
    // Owns the records. The grid is given raw pointers to them, so a Site has to outlive every use
    // of its grid.
    TWebFileInfos infos;

    explicit Site(const QList<RowSpec> &rows)
    {
        for (const RowSpec &r : rows) {
            auto info = std::make_unique<TWebFileInfo>();
            info->URL = r.url;
            info->FileType = r.type;
            info->Available = r.available;
            info->LinksOn = r.links;
            // The pointer is taken before the move. Moving the unique_ptr leaves the record at the
            // same address, so the grid's pointer stays valid.
            grid.AddRow(r.url, info.get());
            infos.push_back(std::move(info));
        }
    }
};

RowSpec page(const QString &url, const QStringList &links = {})
{
    return {url, QStringLiteral("text/html"), true, links};
}
RowSpec broken(const QString &url)
{
    return {url, QString(), false, {}};
}
RowSpec skipped(const QString &url)
{
    return {url, QStringLiteral("skip external"), false, {}};
}

// Gives the text by which hierarchy nodes are matched: "%41.html" and "A.html" both become
// "A.html".
QString decoded(const QString &s)
{
    return QString::fromStdString(DecodeURL(s.toStdString()));
}

// The hierarchy as the hub built it before it had an index: each row's text
// searched in the whole tree, depth first, without regard to case.
struct RefNode {
    QString text;
    QString address; // the row's URL when the node has a row
    TURLTreeModel::TNodeKind kind = TURLTreeModel::nkNone;
    std::vector<std::unique_ptr<RefNode>> children;

    // The returned pointer stays valid while more children are added, because the vector holds
    // pointers to nodes and not the nodes themselves.
    RefNode *add(const QString &Text, const QString &Address, TURLTreeModel::TNodeKind Kind)
    {
        children.push_back(std::make_unique<RefNode>());
        RefNode *n = children.back().get();
        n->text = Text;
        n->address = Address;
        n->kind = Kind;
        return n;
    }
    RefNode *find(const QString &Text)
    {
        // The node is tested before its children, so among several nodes with one text the
        // earliest in depth-first order is found.
        if (text.compare(Text, Qt::CaseInsensitive) == 0)
            return this;
        for (const auto &c : children)
            if (RefNode *found = c->find(Text))
                return found;
        return nullptr;
    }
};

// Takes the rows in grid order. A row uses the first node that already carries its text, or gets a
// new one below the root, and its links then become children of that node. A page linked from
// several places thus has several nodes, but its own links hang below the one found at the time.
void referenceHierarchy(const TCheckGrid &grid, RefNode &root)
{
    for (int row = 0; row < grid.RowCount(); ++row) {
        const QString url = grid.Cell(row, 0);
        RefNode *node = root.find(decoded(url));
        if (!node)
            node = root.add(decoded(url), url, TURLTreeModel::KindOf(grid.Info(row)));
        for (const QString &link : grid.Info(row)->LinksOn) {
            // Links may be relative, so they are resolved against the page before they are
            // compared or looked up.
            const QString absolute = QUrl(url).resolved(QUrl(link)).toString();
            const QString text = decoded(absolute);
            // Duplicates are looked for among the siblings alone. The same page may appear again
            // below another parent.
            bool present = false;
            for (const auto &c : node->children)
                present = present || c->text.compare(text, Qt::CaseInsensitive) == 0;
            if (present)
                continue;
            // The row is looked up by the address as written, not by its decoded text. A link
            // without a row gets no address and the kind nkNone.
            const int linked = grid.RowOf(absolute);
            node->add(text, linked >= 0 ? absolute : QString(),
                      linked >= 0 ? TURLTreeModel::KindOf(grid.Info(linked)) : TURLTreeModel::nkNone);
        }
    }
}

// "" when the model's subtree at Index is the reference's, else where they part.
QString differs(const TURLTreeModel &tree, const QModelIndex &index, const RefNode &ref, const QString &path = {})
{
    const QString here = path + u'/' + ref.text;
    if (tree.Text(index) != ref.text || tree.Kind(index) != ref.kind)
        return here + QStringLiteral(": model has ") + tree.Text(index);
    // A reference node without an address belongs to a link that has no row, and the model's
    // address is then left unchecked.
    if (!ref.address.isEmpty() && tree.Address(index) != ref.address)
        return here + QStringLiteral(": address ") + tree.Address(index);
    if (tree.rowCount(index) != int(ref.children.size()))
        return here + QStringLiteral(": %1 children, not %2").arg(tree.rowCount(index)).arg(ref.children.size());
    for (int i = 0; i < tree.rowCount(index); ++i) {
        const QModelIndex child = tree.index(i, 0, index);
        // The model must lead back from each child to the index it was reached from, or views
        // would lose their place.
        if (tree.parent(child) != index)
            return here + QStringLiteral(": child %1 has another parent").arg(i);
        const QString d = differs(tree, child, *ref.children[size_t(i)], here);
        if (!d.isEmpty())
            return d;
    }
    return {};
}

// Returns a std::string so that a failed comparison prints the place where the trees part.
std::string comparedWithReference(const TCheckGrid &grid)
{
    TURLTreeModel tree;
    tree.SetRootText(QStringLiteral("Site links"));
    tree.ShowHierarchy(grid);
    RefNode root;
    // The comparison starts at the root, so both roots need the same text.
    root.text = QStringLiteral("Site links");
    referenceHierarchy(grid, root);
    return differs(tree, tree.RootIndex(), root).toStdString();
}

} // namespace

TEST(URLTree, TheHierarchyFoundThroughItsIndexIsTheOneADepthFirstSearchGives)
{
    const QString h = QStringLiteral("http://h/");
    // In the query case, "p.html?a=1", "P.HTML?a=1" and "p.html?a=%31" all decode to one text when
    // case is ignored. The home page therefore gets a single node for them, beside those for
    // "p.html?a=2" and "?a=1".
    const struct {
        const char *name;
        QList<RowSpec> rows;
    } cases[] = {
        {"nested folders",
         {page(h, {"a/", "a/b/c.html", "x.html"}),
          page(h + "a/", {"b/c.html", "../x.html", "b/"}),
          page(h + "a/b/c.html", {"../../x.html", "d.html", "./"}),
          page(h + "x.html"),
          page(h + "a/b/", {"c.html"}),
          broken(h + "a/b/d.html")}},
        {"missing intermediate folder",
         {page(h, {"deep/er/page.html"}), page(h + "deep/er/page.html", {"../", "../../", "../other.html"})}},
        {"query strings",
         {page(h, {"p.html?a=1", "p.html?a=2", "P.HTML?a=1", "p.html?a=%31", "?a=1"}),
          page(h + "p.html?a=1", {"?a=2", "p.html"}),
          page(h + "p.html?a=2", {"p.html?a=1"})}},
        {"different hosts",
         {page(h, {"http://other/", "http://other/a.html", "a.html", "https://h/a.html", "mailto:x@y"}),
          skipped("http://other/"), skipped("http://other/a.html"), page(h + "a.html", {"http://other/a.html"}),
          skipped("https://h/a.html"), {"mailto:x@y", "skip type", false, {}}}},
        {"one page under two spellings",
         {page(h, {"A.html", "b.html"}), page(h + "A.html", {"x.html"}), page(h + "%61.html", {"y.html", "X.html"}),
          page(h + "b.html", {"a.html"})}},
        // The page's node found deeper in a later-built branch: "t.html" is
        // first linked from the home page, but its node under "a.html" comes
        // first depth first.
        {"a later node that comes first",
         {page(h, {"a.html", "b.html", "t.html"}), page(h + "a.html", {"t.html"}), page(h + "b.html", {"z.html"}),
          page(h + "t.html", {"w.html"}), page(h + "z.html", {"t.html", "w.html"})}},
    };
    for (const auto &c : cases) {
        Site site(c.rows);
        EXPECT_EQ(comparedWithReference(site.grid), "") << c.name;
    }

    // Random small sites whose addresses differ only in case or encoding.
    const QStringList names{"/", "/a.html", "/A.html", "/%41.html", "/b/", "/b/c.html", "/b/C.html", "/d?x=1",
                            "/d?x=2", "/e%20f.html", "/e+f.html", "/g.html"};
    // Fixed seeds make a failure repeatable, and the seed is printed with it.
    for (quint32 seed = 1; seed <= 30; ++seed) {
        std::mt19937 rng(seed);
        QList<RowSpec> rows;
        for (const QString &name : names) {
            // About a quarter of the pages get no row, so some links point to addresses the grid
            // does not know.
            if (rng() % 4 == 0)
                continue;
            QStringList links;
            for (int n = int(rng() % 6); n > 0; --n) {
                const QString target = names[rng() % quint32(names.size())];
                // Without its slash the target is relative: "a.html" on the page "/b/" leads to
                // "/b/a.html".
                links << (rng() % 2 ? target.mid(1) : QStringLiteral("http://h") + target);
            }
            rows << (rng() % 5 == 0 ? broken(QStringLiteral("http://h") + name)
                                    : page(QStringLiteral("http://h") + name, links));
        }
        Site site(rows);
        EXPECT_EQ(comparedWithReference(site.grid), "") << "seed " << seed;
    }

    // Larger random sites: thousands of nodes, whose order is kept in many
    // groups that are cut again and again.
    for (quint32 seed = 1; seed <= 5; ++seed) {
        std::mt19937 rng(seed);
        QList<RowSpec> rows;
        for (int i = 0; i < 300; ++i) {
            QStringList links;
            // Targets run up to 339 but rows only up to 299, so some links have no row. One in
            // eight is spelled with a capital P.
            for (int n = int(rng() % 16); n > 0; --n)
                links << (rng() % 8 == 0 ? QStringLiteral("P%1.html") : QStringLiteral("p%1.html")).arg(rng() % 340);
            rows << page(QStringLiteral("http://h/p%1.html").arg(i), links);
        }
        Site site(rows);
        EXPECT_EQ(comparedWithReference(site.grid), "") << "large seed " << seed;
    }
}

TEST(URLTree, TheListShowsEachRowAsWrittenAndBothViewsStayLinear)
{
    Site small({page(QStringLiteral("http://h/%41.html")), broken(QStringLiteral("http://h/gone.html")),
                skipped(QStringLiteral("http://x/"))});
    TURLTreeModel tree;
    tree.ShowList(small.grid);
    const QModelIndex root = tree.RootIndex();
    ASSERT_EQ(tree.rowCount(root), 3);
    // The list keeps "%41" as written, whereas the hierarchy would show it decoded.
    EXPECT_EQ(tree.Text(tree.index(0, 0, root)), "http://h/%41.html");
    EXPECT_EQ(tree.Address(tree.index(0, 0, root)), "http://h/%41.html");
    EXPECT_EQ(tree.Kind(tree.index(0, 0, root)), TURLTreeModel::nkReached);
    EXPECT_EQ(tree.Kind(tree.index(1, 0, root)), TURLTreeModel::nkBroken);
    EXPECT_EQ(tree.Kind(tree.index(2, 0, root)), TURLTreeModel::nkSkipped);
    EXPECT_EQ(tree.rowCount(tree.index(0, 0, root)), 0);
    tree.Clear();
    EXPECT_EQ(tree.rowCount(root), 0);
    // The root itself counts as a node, so an empty tree has one.
    EXPECT_EQ(tree.NodeCount(), 1);

    // Sites in the order a check finds their pages, each page linking to
    // its two children, home and ten other pages: the work per node stays
    // about the same when the site grows tenfold, as it does when every
    // row's node is found without searching the tree.
    auto generated = [](int pages) {
        std::mt19937 rng(7);
        QList<RowSpec> rows;
        for (int i = 0; i < pages; ++i) {
            QStringList links{QStringLiteral("/")};
            // The children form a binary tree: page 1 links to pages 3 and 4. Numbers past the end
            // are left out.
            for (int child : {2 * i + 1, 2 * i + 2})
                if (child < pages)
                    links << QStringLiteral("/p%1.html").arg(child);
            for (int n = 0; n < 10; ++n)
                links << QStringLiteral("/p%1.html").arg(rng() % pages);
            rows << page(i == 0 ? QStringLiteral("http://h/") : QStringLiteral("http://h/p%1.html").arg(i), links);
        }
        return rows;
    };
    Site smaller(generated(300));
    tree.ShowHierarchy(smaller.grid);
    // Probes counts steps rather than time, so the comparison does not depend on how fast the
    // machine is.
    const double perNodeSmaller = double(tree.Probes()) / tree.NodeCount();
    const int pages = 3000;
    Site site(generated(pages));
    tree.ShowHierarchy(site.grid);
    // The 3000 pages hold 35999 links before duplicates are dropped. This check makes sure the
    // ratio below is taken over a tree that really is large.
    EXPECT_GT(tree.NodeCount(), 30000);
    const double perNode = double(tree.Probes()) / tree.NodeCount();
    // Searching the tree for every row would make the work per node grow along with the site,
    // about tenfold here. A factor of two leaves room for chance.
    EXPECT_LT(perNode, 2 * perNodeSmaller) << perNode << " " << perNodeSmaller;
    // A node is placed among those of its text by its place in the
    // depth-first order, not by walking up the tree.
    EXPECT_LT(perNode, 10);
    tree.ShowList(site.grid);
    EXPECT_EQ(tree.NodeCount(), pages + 1);
    // The list needs at most one step per row.
    EXPECT_LE(tree.Probes(), pages);
}

// Deep sites: chains of "next" pages that also link to home or to the first
// pages, and two such chains found in turns. The work per node is the same
// for a site twice as large, however deep its pages lie.
TEST(URLTree, TheWorkPerNodeStaysFlatOnDeepSites)
{
    auto url = [](int i) { return i == 0 ? QStringLiteral("http://h/") : QStringLiteral("http://h/p%1.html").arg(i); };
    const struct {
        const char *name;
        std::function<QList<RowSpec>(int)> site;
    } shapes[] = {
        {"next after 30 pages near the top",
         [&](int pages) {
             QList<RowSpec> rows;
             for (int i = 0; i < pages; ++i) {
                 QStringList links;
                 for (int k = 1; k <= 30; ++k)
                     links << QStringLiteral("/p%1.html").arg(k);
                 // The next page is one further link, and for the first 30 pages it repeats one of
                 // the links above.
                 links << QStringLiteral("/p%1.html").arg(i + 1);
                 rows << page(url(i), links);
             }
             return rows;
         }},
        {"next and home",
         [&](int pages) {
             QList<RowSpec> rows;
             for (int i = 0; i < pages; ++i)
                 rows << page(url(i), {QStringLiteral("p%1.html").arg(i + 1), QStringLiteral("/")});
             return rows;
         }},
        {"two chains found in turns",
         [&](int pages) {
             QList<RowSpec> rows{page(QStringLiteral("http://h/"), {"a0.html", "b0.html"})};
             // Each round adds one row to either chain, so new nodes go in at two distant places
             // of the depth-first order in turn.
             for (int i = 0; i < pages / 2; ++i)
                 for (const char *chain : {"a", "b"})
                     rows << page(QStringLiteral("http://h/%1%2.html").arg(chain).arg(i),
                                  {QStringLiteral("%1%2.html").arg(chain).arg(i + 1), QStringLiteral("/")});
             return rows;
         }},
    };
    for (const auto &shape : shapes) {
        double perNode[2];
        for (int twice : {0, 1}) {
            // Shifting by 0 and then 1 gives sizes of 1500 and 3000.
            Site site(shape.site(1500 << twice));
            TURLTreeModel tree;
            tree.ShowHierarchy(site.grid);
            perNode[twice] = double(tree.Probes()) / tree.NodeCount();
        }
        // The ratio catches growth with the size of the site, and the fixed limit below catches
        // work that is high at both sizes.
        EXPECT_LT(perNode[1], 1.25 * perNode[0]) << shape.name;
        EXPECT_LT(perNode[1], 30) << shape.name;
    }
    // The shapes come out as a depth-first search makes them.
    for (const auto &shape : shapes) {
        // Sixty pages are enough here, since the reference searches its whole tree for each row.
        Site site(shape.site(60));
        EXPECT_EQ(comparedWithReference(site.grid), "") << shape.name;
    }
}

// A node shows what tells it from its page, or below the root from the start
// of the check (the first address); its tip and its address stay whole.
TEST(URLTree, HierarchyLinksShowThePartBelowTheirPage)
{
    const struct {
        const char *address, *parent, *shown;
    } cases[] = {
        {"http://h/dir/a.html", "http://h/dir/index.html", "a.html"},
        {"http://h/dir/sub/b.html", "http://h/dir/", "sub/b.html"},
        {"http://h/other/c.html", "http://h/dir/index.html", "/other/c.html"},
        {"http://h/dir/", "http://h/dir/index.html", "/dir/"},
        {"http://h/", "http://h/dir/index.html", "/"},
        {"http://h", "http://h/dir/", "/"},
        {"http://h/a.html", "http://h", "a.html"},
        {"http://H/dir/a.html", "http://h/dir/x.html", "/dir/a.html"},
        {"http://h/q/b.html", "http://h/p.html?next=/q/x", "q/b.html"},
        {"http://h:8080/a.html", "http://h/", "http://h:8080/a.html"},
        {"https://h/a.html", "http://h/", "https://h/a.html"},
        {"http://other/a.html", "http://h/a.html", "http://other/a.html"},
        {"mailto:x@y", "http://h/", "mailto:x@y"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AddressBelow(QString::fromLatin1(c.address), QString::fromLatin1(c.parent)), c.shown) << c.address;

    const QString h = QStringLiteral("http://h/");
    Site site({page(h + "one/index.html", {"two/index.html", "../three/index.html"}),
               page(h + "one/two/index.html"), page(h + "three/index.html")});
    TURLTreeModel tree;
    tree.ShowHierarchy(site.grid);
    const QModelIndex top = tree.index(0, 0, tree.RootIndex());
    // This node is the start address itself, so there is nothing to shorten it against.
    EXPECT_EQ(tree.data(top, Qt::DisplayRole).toString(), h + "one/index.html");
    const QStringList shown{tree.data(tree.index(0, 0, top), Qt::DisplayRole).toString(),
                            tree.data(tree.index(1, 0, top), Qt::DisplayRole).toString()};
    // The parent's folder is "/one/". The second page lies outside it and so keeps its path from
    // the host's root.
    EXPECT_EQ(shown, (QStringList{"two/index.html", "/three/index.html"}));
    EXPECT_EQ(tree.data(tree.index(0, 0, top), Qt::ToolTipRole).toString(), h + "one/two/index.html");
    EXPECT_EQ(tree.Address(tree.index(1, 0, top)), h + "three/index.html");

    tree.ShowList(site.grid);
    QStringList listed;
    for (int row = 0; row < tree.rowCount(tree.RootIndex()); ++row)
        listed << tree.data(tree.index(row, 0, tree.RootIndex()), Qt::DisplayRole).toString();
    // In the list, the first row takes the parent's part for the other rows, which gives the same
    // short forms.
    EXPECT_EQ(listed, (QStringList{h + "one/index.html", "two/index.html", "/three/index.html"}));
}
