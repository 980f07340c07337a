/*
 * Maintains an ordered tree through two links that must agree: a node's parent pointer and its
 * place in that parent's child list. Attaching goes through SetParent, which refuses cycles and
 * detaches the node from its old parent first. InsertChild builds on that by appending and then
 * moving. Freeing a subtree and collecting its text use an explicit stack in place of recursion.
 */
#include "sitecheck/engine/hierarchynode.h"

#include "sitecheck/engine/asciitext.h"

#include <algorithm>

namespace vt {

// Detaching first keeps the parent from holding a pointer to a freed node.
THierarchyNode::~THierarchyNode()
{
    Detach();
    ClearChildren();
}

void THierarchyNode::Detach()
{
    if (!FParent)
        return;
    auto &siblings = FParent->FChildren;
    // Children are mostly removed from the end (freeing, moving the last node).
    auto it = std::find(siblings.rbegin(), siblings.rend(), this);
    // A reverse iterator's base() lies one element further on, so stepping once more before base()
    // gives the forward iterator to the same child. For the last of three children that is
    // position 2, not the end.
    if (it != siblings.rend())
        siblings.erase(std::next(it).base());
    FParent = nullptr;
}

void THierarchyNode::SetParent(THierarchyNode *P)
{
    if (P == FParent || P == this)
        return;
    // Only a node with children can have P below it; the parser attaches
    // fresh leaves, so deep trees are built without walking up each time.
    if (!FChildren.empty())
        for (const THierarchyNode *a = P; a; a = a->FParent)
            if (a == this)
                return;
    Detach();
    if (P) {
        if (P->FChildren.capacity() == 0)
            P->FChildren.reserve(4); // one allocation serves most elements
        P->FChildren.push_back(this);
        FParent = P;
    }
}

THierarchyNode *THierarchyNode::Children(int Index) const
{
    if (Index < 0 || Index >= ChildCount())
        return nullptr;
    return FChildren[static_cast<size_t>(Index)];
}

void THierarchyNode::AddChild(THierarchyNode *N)
{
    if (N)
        N->SetParent(this);
}

void THierarchyNode::InsertChild(int Index, THierarchyNode *N)
{
    AddChild(N);
    // SetParent may have refused N, for instance when it is an ancestor of this node; moving it
    // then would reorder some other parent's children. A node that already is a child here is
    // simply moved.
    if (N && N->FParent == this)
        N->MoveTo(Index);
}

THierarchyNode *THierarchyNode::AddNew(std::string_view Text, int32_t Value)
{
    auto *node = new THierarchyNode;
    node->Text = Text;
    node->Value = Value;
    AddChild(node);
    return node;
}

void THierarchyNode::RemoveChild(THierarchyNode *N)
{
    if (N && N->FParent == this)
        N->SetParent(nullptr);
}

int THierarchyNode::IndexInParent() const
{
    if (!FParent)
        return -1;
    const auto &siblings = FParent->FChildren;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return static_cast<int>(it - siblings.begin());
}

void THierarchyNode::MoveTo(int Index)
{
    if (!FParent)
        return;
    auto &siblings = FParent->FChildren;
    const int from = IndexInParent();
    // Index is the final position, clamped to the list. In A B C D, moving A to 2 rotates the
    // first three and gives B C A D; moving D to 1 gives A D B C.
    const int to = std::clamp(Index, 0, static_cast<int>(siblings.size()) - 1);
    if (from < to)
        std::rotate(siblings.begin() + from, siblings.begin() + from + 1, siblings.begin() + to + 1);
    else if (from > to)
        std::rotate(siblings.begin() + to, siblings.begin() + from, siblings.begin() + from + 1);
}

void THierarchyNode::ClearChildren()
{
    // Frees the subtree without recursion: each node's children are taken
    // over before it is deleted, so its destructor finds nothing left to free.
    std::vector<THierarchyNode *> pending;
    pending.swap(FChildren);
    while (!pending.empty()) {
        THierarchyNode *node = pending.back();
        pending.pop_back();
        // The former parent may already be deleted here, so the link must go before the destructor
        // calls Detach.
        node->FParent = nullptr;
        pending.insert(pending.end(), node->FChildren.begin(), node->FChildren.end());
        // The children now belong to pending; left in the node, they would be freed twice.
        node->FChildren.clear();
        delete node;
    }
}

void THierarchyNode::Reset()
{
    ClearChildren();
    Attributes.clear();
    Text.clear();
    Kind = nkRoot;
    Value = 0;
    Detach();
}

std::string THierarchyNode::InnerText() const
{
    if (Kind == nkText)
        return Text;
    std::string result;
    // Children are pushed in reverse so that the first one is popped first. For a, b (holding c),
    // d the texts come out as a, c, d.
    std::vector<const THierarchyNode *> pending(FChildren.rbegin(), FChildren.rend());
    while (!pending.empty()) {
        const THierarchyNode *node = pending.back();
        pending.pop_back();
        if (node->Kind == nkText)
            result += node->Text;
        else
            pending.insert(pending.end(), node->FChildren.rbegin(), node->FChildren.rend());
    }
    return result;
}

int THierarchyNode::IndexOfChildName(std::string_view S) const
{
    for (size_t i = 0; i < FChildren.size(); ++i)
        if (ascii::IEquals(FChildren[i]->Name, S))
            return static_cast<int>(i);
    return -1;
}

std::string THierarchyNode::AttributeValue(std::string_view AttrName) const
{
    for (const std::string &entry : Attributes) {
        const size_t eq = entry.find('=');
        // Bare words have no "=" and are skipped. The value starts after the first "=", so
        // "href=a=b" gives "a=b".
        if (eq != std::string::npos && ascii::IEquals(std::string_view(entry).substr(0, eq), AttrName))
            return entry.substr(eq + 1);
    }
    return {};
}

} // namespace vt
