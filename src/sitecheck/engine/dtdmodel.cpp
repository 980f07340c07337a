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
    for (int i = 0; i < Count(); ++i)
        if (ItemAt(i) == Def)
            return i;
    return -1;
}

TElemDef *TElemList::FindElement(std::string_view Name) const
{
    return FindOtherElement(Name, nullptr);
}

TElemDef *TElemList::FindOtherElement(std::string_view Name, const TElemDef *Def) const
{
    // The list holds one definition of a name, as the DTD reader keeps it;
    // among several, the first in list order answers.
    TElemDef *first = nullptr;
    for (auto [it, end] = FNoCase.equal_range(Name); it != end; ++it) {
        TElemDef *candidate = it->second;
        if (candidate == Def)
            continue;
        if (!first || candidate->Name < first->Name)
            first = candidate;
        else if (candidate->Name == first->Name && IndexOf(candidate) < IndexOf(first))
            first = candidate;
    }
    return first;
}

TElemDef *TElemList::InsertSorted(std::unique_ptr<TElemDef> Def)
{
    TElemDef *added = TSortedItems::InsertSorted(std::move(Def));
    FNoCase.emplace(added->Name, added);
    return added;
}

std::unique_ptr<TElemDef> TElemList::Take(const TElemDef *Def)
{
    std::unique_ptr<TElemDef> taken = TSortedItems::Take(Def);
    if (taken) {
        for (auto [it, end] = FNoCase.equal_range(taken->Name); it != end; ++it) {
            if (it->second == Def) {
                FNoCase.erase(it);
                break;
            }
        }
    }
    return taken;
}

void TElemList::SortByName()
{
    // The set is in order already; only names changed in place would need
    // it, and they are not allowed. Laid out anew for a name changed against
    // that rule all the same.
    std::vector<std::unique_ptr<TElemDef>> all;
    all.reserve(Items.size());
    while (!Items.empty())
        all.push_back(std::move(Items.extract(Items.begin()).value()));
    Clear();
    std::stable_sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a->Name < b->Name; });
    for (auto &def : all) {
        TElemDef *added = def.get();
        Items.emplace_hint(Items.end(), std::move(def));
        FNoCase.emplace(added->Name, added);
    }
}

void TElemList::Delete(int Index)
{
    Take(ItemAt(Index));
}

void TElemList::Clear()
{
    TSortedItems::Clear();
    FNoCase.clear();
}

} // namespace vt
