#include "sitecheck/engine/dtdmodel.h"

#include "sitecheck/engine/asciitext.h"

#include <unordered_map>

namespace vt {

void DefinitionNames(std::string_view Text, std::vector<std::string> &List)
{
    // A removal takes away the first entry of that name still listed. Each
    // name's positions, in list order, are indexed at the first removal and
    // kept up to date after it, and removed entries are only marked and left
    // out at the end, so the work grows with the text and the list, never
    // with their product.
    struct Positions {
        std::vector<size_t> At;
        size_t Next = 0; // At[Next] is the first position not yet removed
    };
    std::unordered_map<std::string, Positions> index;
    std::vector<bool> removed;
    bool indexed = false;
    bool adding = true;
    std::string name;
    auto endName = [&] {
        if (name.empty())
            return;
        if (adding) {
            if (indexed) {
                index[name].At.push_back(List.size());
                removed.push_back(false);
            }
            List.push_back(name);
        } else {
            if (!indexed) {
                indexed = true;
                removed.assign(List.size(), false);
                for (size_t i = 0; i < List.size(); ++i)
                    index[List[i]].At.push_back(i);
            }
            auto it = index.find(name);
            if (it != index.end() && it->second.Next < it->second.At.size())
                removed[it->second.At[it->second.Next++]] = true;
        }
        name.clear();
    };
    for (char c : Text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#')
            name += c;
        else if (c == '+')
            adding = true;
        else if (c == '-')
            adding = false;
        else
            endName();
    }
    endName();
    if (indexed) {
        size_t kept = 0;
        for (size_t i = 0; i < List.size(); ++i) {
            if (!removed[i]) {
                if (kept != i)
                    List[kept] = std::move(List[i]);
                ++kept;
            }
        }
        List.resize(kept);
    }
}

void TAttrDef::ValueNames(std::vector<std::string> &List) const
{
    DefinitionNames(TypeDef, List);
}

void TElemDef::ContentNames(std::vector<std::string> &List) const
{
    DefinitionNames(Definition, List);
}

int TElemList::IndexOf(const TElemDef *Def) const
{
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].get() == Def)
            return static_cast<int>(i);
    return -1;
}

TElemDef *TElemList::FindElement(std::string_view Name) const
{
    return FindOtherElement(Name, nullptr);
}

TElemDef *TElemList::FindOtherElement(std::string_view Name, const TElemDef *Def) const
{
    for (const auto &item : Items)
        if (item.get() != Def && ascii::IEquals(item->Name, Name))
            return item.get();
    return nullptr;
}

TElemDef *TElemList::InsertSorted(std::unique_ptr<TElemDef> Def)
{
    size_t at = Items.size();
    while (at > 0 && !(Items[at - 1]->Name < Def->Name))
        --at;
    return Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(at), std::move(Def))->get();
}

void TElemList::SortByName()
{
    std::stable_sort(Items.begin(), Items.end(), [](const auto &a, const auto &b) { return a->Name < b->Name; });
}

void TElemList::Delete(int Index)
{
    if (Index >= 0 && Index < Count())
        Items.erase(Items.begin() + Index);
}

} // namespace vt
