#pragma once

// The model a DTD is read into: element definitions with their attribute
// definitions, entities and notations.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

// Owned name-value pairs kept in ascending byte-wise order of their names.
template <class T>
class TNvpList
{
public:
    int Count() const { return static_cast<int>(Items.size()); }
    // nullptr when Index is out of range.
    T *ItemAt(int Index) const
    {
        return Index >= 0 && Index < Count() ? Items[static_cast<size_t>(Index)].get() : nullptr;
    }
    // Inserts after the last item whose name is smaller, so a new item stands
    // before items of the same name. Compares from the end: declarations that
    // come in name order cost one comparison each.
    T *InsertSorted(std::unique_ptr<T> Item)
    {
        size_t at = Items.size();
        while (at > 0 && !(Items[at - 1]->Name < Item->Name))
            --at;
        return Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(at), std::move(Item))->get();
    }
    // Binary search with an exact comparison: names are case-sensitive.
    T *FindByName(std::string_view Name) const
    {
        auto it = std::lower_bound(Items.begin(), Items.end(), Name,
                                   [](const std::unique_ptr<T> &item, std::string_view n) { return item->Name < n; });
        return it != Items.end() && (*it)->Name == Name ? it->get() : nullptr;
    }
    std::string ValueOf(std::string_view Name) const
    {
        const T *item = FindByName(Name);
        return item ? item->Value : std::string();
    }
    // Frees the item.
    void Remove(const T *Item)
    {
        auto it = std::find_if(Items.begin(), Items.end(), [Item](const auto &p) { return p.get() == Item; });
        if (it != Items.end())
            Items.erase(it);
    }
    void Clear() { Items.clear(); }

private:
    std::vector<std::unique_ptr<T>> Items;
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

// The owned element definitions.
class TElemList
{
public:
    int Count() const { return static_cast<int>(Items.size()); }
    TElemDef *ItemAt(int Index) const
    {
        return Index >= 0 && Index < Count() ? Items[static_cast<size_t>(Index)].get() : nullptr;
    }
    int IndexOf(const TElemDef *Def) const;
    // The first definition, in list order, whose name equals Name ignoring case.
    TElemDef *FindElement(std::string_view Name) const;
    // The same, passing over Def.
    TElemDef *FindOtherElement(std::string_view Name, const TElemDef *Def) const;
    TElemDef *InsertSorted(std::unique_ptr<TElemDef> Def);
    void SortByName();
    // Removing frees the definition with its attribute definitions.
    void Delete(int Index);
    void Remove(const TElemDef *Def) { Delete(IndexOf(Def)); }
    void Clear() { Items.clear(); }

private:
    std::vector<std::unique_ptr<TElemDef>> Items;
};

// Names of a definition text, as ContentNames describes.
void DefinitionNames(std::string_view Text, std::vector<std::string> &List);

} // namespace vt
