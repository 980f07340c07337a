#pragma once

// The model a DTD is read into: element definitions with their attribute
// definitions, entities and notations.

#include "sitecheck/engine/asciitext.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vt {

enum TAttrType : uint8_t {
    atUnknown, atCData, atID, atIdRef, atIdRefs, atEntity, atEntities, atNmToken, atNmTokens, atNotation,
    atEnumeration,
};
enum TAttrDefault : uint8_t { adDefault, adRequired, adImplied, adFixed };
enum TElemType : uint8_t { etEmpty, etAny, etChildren, etMixed };

// A name-value pair.
class TNvpNode
{
public:
    TNvpNode() = default;
    TNvpNode(std::string name, std::string value) : Name(std::move(name)), Value(std::move(value)) {}
    virtual ~TNvpNode() = default;

    std::string Name;
    std::string Value;
};

// Where the value of a tag's or processing instruction's attribute came from.
enum TAttrValueType : uint8_t {
    avNormal,  // given in the tag
    avImplied, // given, and declared #IMPLIED
    avFixed,   // replaced by the declared #FIXED value
    avDefault, // added from the declared default
};

// An attribute of the current tag or processing instruction.
class TAttr : public TNvpNode
{
public:
    using TNvpNode::TNvpNode;

    TAttrValueType ValueType = avNormal;
    TAttrType AttrType = atUnknown;
};

// An attribute definition: Name as written, Value the declared default.
class TAttrDef : public TNvpNode
{
public:
    using TNvpNode::TNvpNode;

    std::string TypeDef;   // "top|middle|bottom", or the type keyword as written ("CDATA", "NUMBER")
    std::string Notations; // names of a NOTATION group, "|"-separated
    TAttrType AttrType = atUnknown;
    TAttrDefault DefaultType = adDefault;

    // Appends the names of the declared type (see ContentNames of TElemDef).
    void ValueNames(std::vector<std::string> &List) const;
};

// An entity: Value is its replacement text, empty for an external entity.
class TEntityDef : public TNvpNode
{
public:
    using TNvpNode::TNvpNode;

    std::string SystemId;
    std::string PublicId;
    std::string NotationId; // the notation named after NDATA
};

// A notation: Value holds its system identifier.
class TNotationDef : public TNvpNode
{
public:
    using TNvpNode::TNvpNode;

    std::string PublicId;
};

// Orders owned items by their names, and finds them by a name alone.
template <class T>
struct TByName {
    using is_transparent = void;
    bool operator()(const std::unique_ptr<T> &a, const std::unique_ptr<T> &b) const { return a->Name < b->Name; }
    bool operator()(const std::unique_ptr<T> &a, std::string_view b) const { return a->Name < b; }
    bool operator()(std::string_view a, const std::unique_ptr<T> &b) const { return a < b->Name; }
};

// Owned items in ascending byte-wise order of their names, a new one before
// those of the same name. Inserting, finding and removing search the order
// rather than walk it: a DTD may declare hundreds of thousands of entities,
// or one element as many attributes. An item's name must not change while it
// is in the list. The order by position is laid out when first asked for
// after a change.
template <class T>
class TSortedItems
{
public:
    int Count() const { return static_cast<int>(Items.size()); }
    // nullptr when Index is out of range.
    T *ItemAt(int Index) const
    {
        if (!FOrderValid) {
            FOrder.clear();
            FOrder.reserve(Items.size());
            for (const auto &item : Items)
                FOrder.push_back(item.get());
            FOrderValid = true;
        }
        return Index >= 0 && Index < Count() ? FOrder[static_cast<size_t>(Index)] : nullptr;
    }
    T *InsertSorted(std::unique_ptr<T> Item)
    {
        FOrderValid = false;
        const auto at = Items.lower_bound(Item->Name);
        return Items.emplace_hint(at, std::move(Item))->get();
    }
    // The first item, in list order, whose name equals Name exactly.
    T *FindByName(std::string_view Name) const
    {
        const auto it = Items.lower_bound(Name);
        return it != Items.end() && (*it)->Name == Name ? it->get() : nullptr;
    }
    // Takes the item out of the list without freeing it.
    std::unique_ptr<T> Take(const T *Item)
    {
        if (!Item)
            return nullptr;
        auto [it, end] = Items.equal_range(std::string_view(Item->Name));
        while (it != end && it->get() != Item)
            ++it;
        if (it == end)
            return nullptr;
        FOrderValid = false;
        return std::move(Items.extract(it).value());
    }
    void Clear()
    {
        Items.clear();
        FOrderValid = false;
    }

protected:
    std::multiset<std::unique_ptr<T>, TByName<T>> Items;

private:
    mutable std::vector<T *> FOrder;
    mutable bool FOrderValid = true;
};

// Owned name-value pairs in ascending byte-wise order of their names.
template <class T>
class TNvpList : public TSortedItems<T>
{
public:
    std::string ValueOf(std::string_view Name) const
    {
        const T *item = this->FindByName(Name);
        return item ? item->Value : std::string();
    }
    // Frees the item.
    void Remove(const T *Item) { this->Take(Item); }
};

using TAttrList = TNvpList<TAttr>;

// An element definition and its attribute definitions (in name order).
class TElemDef : public TNvpList<TAttrDef>
{
public:
    // Upper case when an element declaration made it, as written when an
    // attribute list did; a name group keeps its names joined by "|".
    std::string Name;
    TElemType ElemType = etAny;
    // The content model without blanks and omission flags, parameter entities
    // expanded, exclusion and inclusion groups kept: "(LI)+", "(#PCDATA|A)*-(A)".
    std::string Definition;
    bool StartTagRequired = false;
    bool EndTagRequired = false;

    // Appends the names of the content model: letters, digits and "#" make a
    // name; "-" turns to removing the following names from List (an
    // exclusion group), "+" back to adding them; duplicates are kept.
    void ContentNames(std::vector<std::string> &List) const;
};

// The owned element definitions, in ascending byte-wise order of their names,
// found by name ignoring case through an index: every declaration of a DTD
// looks its element up, so a walk of the list each time would make reading
// grow with the square of the declarations.
class TElemList : private TSortedItems<TElemDef>
{
public:
    using TSortedItems::Count;
    using TSortedItems::ItemAt;
    int IndexOf(const TElemDef *Def) const;
    // The first definition, in list order, whose name equals Name ignoring case.
    TElemDef *FindElement(std::string_view Name) const;
    // The same, passing over Def.
    TElemDef *FindOtherElement(std::string_view Name, const TElemDef *Def) const;
    // A new definition stands before definitions of the same name. Its name
    // must not change while it is in the list: Take it out to rename it.
    TElemDef *InsertSorted(std::unique_ptr<TElemDef> Def);
    // Takes the definition out of the list without freeing it.
    std::unique_ptr<TElemDef> Take(const TElemDef *Def);
    // Orders the list anew, keeping the order of definitions of one name.
    void SortByName();
    // Removing frees the definition with its attribute definitions.
    void Delete(int Index);
    void Remove(const TElemDef *Def) { Take(Def); }
    void Clear();

private:
    // Each definition under its own name, with case folded.
    std::unordered_multimap<std::string_view, TElemDef *, ascii::NoCaseHash, ascii::NoCaseEqual> FNoCase;
};

// Names of a definition text, as ContentNames describes.
void DefinitionNames(std::string_view Text, std::vector<std::string> &List);

} // namespace vt
