#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

// Kinds of the nodes the HTML parser builds.
enum TNodeKind : int32_t {
    nkRoot = 0,        // root of a tree, or a declaration with empty text
    nkElement = 1,     // start tag; attributes in Attributes
    nkText = 2,        // "PCDATA": characters between constructs, unchanged
    nkComment = 3,     // "!": comment content without its dashes
    nkDeclaration = 4, // "!" + first word, e.g. "!DOCTYPE"; the rest in Text
    nkCData = 5,       // "CDATA": the section's content
};

// A node of an ordered tree. A node that has a parent is owned by it:
// deleting a node takes it out of its parent's list and frees its whole
// subtree. A node without a parent belongs to whoever holds the pointer.
// Every walk over the tree is iterative, so a deeply nested page cannot
// exhaust the stack.
class THierarchyNode
{
public:
    THierarchyNode() = default;
    virtual ~THierarchyNode();
    THierarchyNode(const THierarchyNode &) = delete;
    THierarchyNode &operator=(const THierarchyNode &) = delete;

    std::string Name;
    std::string Text;
    int32_t Value = 0;
    // One entry per attribute: the name, "=" and the value, or a bare word.
    std::vector<std::string> Attributes;
    int32_t Kind = nkRoot;

    THierarchyNode *Parent() const { return FParent; }
    // Moves the node to the end of P's children; nullptr detaches it. Nothing
    // happens when P is the current parent, the node itself or one of its
    // descendants (a node is never attached below itself).
    void SetParent(THierarchyNode *P);

    THierarchyNode *Children(int Index) const; // nullptr when out of range
    int ChildCount() const { return static_cast<int>(FChildren.size()); }

    void AddChild(THierarchyNode *N);
    void InsertChild(int Index, THierarchyNode *N);
    // A new plain node with that Text and Value, appended and owned by this node.
    THierarchyNode *AddNew(std::string_view Text, int32_t Value);
    // Detaches N (when it is a child of this node); the caller owns it then.
    void RemoveChild(THierarchyNode *N);

    int IndexInParent() const;
    void MoveTo(int Index);
    void ClearChildren();
    // Frees the children and empties every field; also takes the node out of
    // its parent's list, so no parent keeps a pointer the node no longer knows.
    void Reset();

    // Text of every text node below, in document order.
    std::string InnerText() const;
    int IndexOfChildName(std::string_view S) const; // ignoring case; -1 none
    // Value of the first "name=value" attribute whose name matches (ignoring
    // case); empty when there is none.
    std::string AttributeValue(std::string_view AttrName) const;

private:
    void Detach();
    std::vector<THierarchyNode *> FChildren;
    THierarchyNode *FParent = nullptr;
};

// The class of every node the HTML parser makes.
class TTagNode : public THierarchyNode
{
public:
    bool Empty = false; // one of the elements that have no end tag
    int32_t Line = 0;   // row of the start tag's ">" (rows count from 2)
    int32_t Col = 0;    // column of that ">" (from 1)
};

} // namespace vt
