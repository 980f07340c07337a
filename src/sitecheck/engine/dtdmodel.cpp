#include "sitecheck/engine/dtdmodel.h"

#include "sitecheck/engine/asciitext.h"

namespace vt {

void DefinitionNames(std::string_view Text, std::vector<std::string> &List)
{
    bool adding = true;
    std::string name;
    auto endName = [&] {
        if (name.empty())
            return;
        if (adding) {
            List.push_back(name);
        } else {
            auto it = std::find(List.begin(), List.end(), name);
            if (it != List.end())
                List.erase(it);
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
