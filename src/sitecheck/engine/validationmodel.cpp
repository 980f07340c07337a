/*
 * Turns the text of a DTD into an index that tells, for an element name in any case, which
 * attributes and children it allows and whether its end tag may be left out. LoadDTD drives it:
 * scan the text, split name groups into single elements, sort them, then build the index that
 * Facts answers from. The index holds pointers into the scanner's element list, so both are
 * replaced together and the list must not change once indexed. Alongside it, TDtdSources keeps
 * names and texts of the selectable DTDs in two lists matched by position, and two functions carry
 * the validator options to and from the ini file.
 */
#include "sitecheck/engine/validationmodel.h"

#include "common/inifile.h"
#include "common/regularfile.h"
#include "sitecheck/engine/asciitext.h"
#include "sitecheck/engine/dtdresources.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

namespace vt {

namespace {

// Changes only a to z; other bytes, UTF-8 ones included, pass through whatever the locale.
std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The group's content model, type and omission flags, unless it allows ANY.
void TakeModel(TElemDef &To, const TElemDef &Group)
{
    // An element that has a model of its own keeps it when the group says ANY; model and flags are
    // taken together or not at all.
    if (Group.Definition == "ANY")
        return;
    To.Definition = Group.Definition;
    To.ElemType = Group.ElemType;
    To.StartTagRequired = Group.StartTagRequired;
    To.EndTagRequired = Group.EndTagRequired;
}

// "#" counts so that "#PCDATA" reads as one name and not as "PCDATA".
bool IsNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#';
}

// The names of the inclusion groups that follow the model group ("+(INS|DEL)");
// a "+" straight after the model group's ")" is its occurrence, not a group.
std::vector<std::string> InclusionNames(std::string_view Definition)
{
    std::vector<std::string> names;
    int depth = 0;
    // modelRead turns true once the first outermost group closes; inclusion is true only inside a
    // later outermost group opened by "+(". In "(#PCDATA|A)* +(INS|DEL)" the first "(" comes
    // before any model, so its names are dropped, and the second yields INS and DEL. An exclusion
    // "-(A)" yields nothing.
    bool modelRead = false, inclusion = false;
    std::string name;
    auto endName = [&] {
        if (inclusion && !name.empty())
            names.push_back(Upper(name));
        name.clear();
    };
    for (size_t i = 0; i < Definition.size(); ++i) {
        const char c = Definition[i];
        if (IsNameChar(c)) {
            name += c;
            continue;
        }
        // Must come before the brackets are looked at: the ")" that ends "+(INS|DEL)" also ends
        // DEL, which would be lost if inclusion were reset first.
        endName();
        if (c == '(') {
            if (depth++ == 0)
                inclusion = modelRead && i > 0 && Definition[i - 1] == '+';
        } else if (c == ')' && depth > 0 && --depth == 0) {
            // Reached only when the depth falls back to 0, so nested groups inside the model do
            // not count as its end.
            modelRead = true;
            inclusion = false;
        }
    }
    return names;
}

} // namespace

// To's own definition wins where both have the name. The attributes are copied, not moved, so one
// group can be merged into several elements in turn.
void MergeMissingAttributes(TElemDef &To, const TElemDef &From)
{
    for (int i = 0; i < From.Count(); ++i) {
        const TAttrDef *attr = From.ItemAt(i);
        if (!To.FindByName(attr->Name))
            To.InsertSorted(std::make_unique<TAttrDef>(*attr));
    }
}

TValidationModel::TValidationModel() = default;
TValidationModel::~TValidationModel() = default;

void TValidationModel::LoadDTD(std::string Text)
{
    // The facts point at elements owned by the scanner about to be replaced, so they go first.
    FIndex.clear();
    FScanner = std::make_unique<TXmlScanner>();
    // The scanner is given a pointer into FText, so the text has to be in the member before
    // LoadText, not in the parameter that ends with this call.
    FText = std::move(Text);
    FScanner->LoadText(FText.c_str());
    FScanner->Run();
    // The order matters: splitting changes which elements exist, sorting puts them in name order,
    // and the index then stores pointers to the final elements.
    SplitNameGroups();
    FScanner->Parser.ElementList.SortByName();
    BuildIndex();
}

const TElemList &TValidationModel::Elements() const
{
    // Stands in until a DTD is loaded, so callers always get a valid list to count through.
    static const TElemList empty;
    return FScanner ? FScanner->Parser.ElementList : empty;
}

TElemDef *TValidationModel::FindElement(std::string_view Name) const
{
    return FScanner ? FScanner->Parser.ElementList.FindElement(Name) : nullptr;
}

// A declaration for "TT|I|B" becomes one element per name. An element that
// exists already takes the group's model and only the attributes it lacks, so
// no attribute is ever declared twice. Groups are split from the last towards
// the first; splitting adds and removes only elements of single names, so the
// groups and their order are known before the first is split.
void TValidationModel::SplitNameGroups()
{
    if (!FScanner)
        return;
    TElemList &list = FScanner->Parser.ElementList;
    // Collected as pointers because positions shift as soon as the first group is taken out and
    // its names are inserted.
    std::vector<const TElemDef *> groups;
    for (int i = list.Count() - 1; i >= 0; --i)
        if (list.ItemAt(i)->Name.find('|') != std::string::npos)
            groups.push_back(list.ItemAt(i));
    for (const TElemDef *listed : groups) {
        // Out of the list while its name is cut down to its last name.
        std::unique_ptr<TElemDef> group = list.Take(listed);
        size_t bar;
        // Cuts one name off the front per turn. "TT|I|B" gives TT, then I, and leaves "B" in
        // group->Name for the code after the loop. An empty name, as in "A||B", is skipped.
        while ((bar = group->Name.find('|')) != std::string::npos) {
            const std::string name = group->Name.substr(0, bar);
            group->Name.erase(0, bar + 1);
            if (name.empty())
                continue;
            if (TElemDef *existing = list.FindElement(name)) {
                TakeModel(*existing, *group);
                MergeMissingAttributes(*existing, *group);
            } else {
                auto def = std::make_unique<TElemDef>();
                def->Name = name;
                def->Definition = group->Definition;
                def->ElemType = group->ElemType;
                def->StartTagRequired = group->StartTagRequired;
                def->EndTagRequired = group->EndTagRequired;
                MergeMissingAttributes(*def, *group);
                list.InsertSorted(std::move(def));
            }
        }
        // A trailing bar, as in "A|", leaves nothing here; the group's object is then simply
        // dropped.
        if (group->Name.empty())
            continue;
        if (TElemDef *existing = list.FindElement(group->Name)) {
            TakeModel(*existing, *group);
            MergeMissingAttributes(*existing, *group);
        } else {
            // The last name reuses the group's own object, with its model and attributes already
            // in place, so nothing needs copying.
            list.InsertSorted(std::move(group));
        }
    }
}

void TValidationModel::BuildIndex()
{
    const TElemList &list = Elements();
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i) {
        const TElemDef *def = list.ItemAt(i);
        const std::string key = Upper(def->Name);
        if (FIndex.count(key))
            continue; // the first of a name answers, as FindElement does
        // Later insertions may rehash the map but never move its entries, so this reference, and
        // the pointers to Content stored in Through below, stay good until the index is cleared.
        TElementFacts &facts = FIndex[key];
        facts.Def = def;
        for (int a = 0; a < def->Count(); ++a)
            facts.Attributes.insert(Upper(def->ItemAt(a)->Name));
        names.clear();
        def->ContentNames(names);
        for (const std::string &n : names)
            facts.Content.Names.insert(Upper(n));
        for (std::string &n : InclusionNames(def->Definition))
            facts.Inclusions.insert(std::move(n));
        facts.AnyContent = def->ElemType == etAny || def->Definition == "ANY";
        // The sets answer count only after Finish, and the second pass below walks Content.Names,
        // so all three are closed here.
        facts.Attributes.Finish();
        facts.Content.Names.Finish();
        facts.Inclusions.Finish();
    }
    // A DTD without "- O" markers (an XML one) omits no tags.
    const bool minimized = std::any_of(FIndex.begin(), FIndex.end(), [](const auto &entry) {
        return entry.second.Def->StartTagRequired || entry.second.Def->EndTagRequired;
    });
    // With both flags false everywhere, the pass below would take every tag for omissible.
    // Returning here leaves EndOmissible false and Through empty.
    if (!minimized)
        return;
    // Needs a second pass, since a child may be indexed after its parent. If TABLE names TBODY and
    // TBODY's start tag is not required, TABLE's Through gets TBODY's content, and a TR named
    // there counts as allowed in TABLE.
    for (auto &[key, facts] : FIndex) {
        facts.EndOmissible = !facts.Def->EndTagRequired;
        for (const std::string &n : facts.Content.Names)
            if (const TElementFacts *child = Facts(n); child && child != &facts && !child->Def->StartTagRequired)
                facts.Content.Through.push_back(&child->Content);
    }
}

// Looks at the directly named children first, then walks Through depth first. The answer covers
// chains of any length, and elements that lead back to each other do not make it loop.
size_t TValidationModel::TContent::count(std::string_view Name) const
{
    if (Names.count(Name))
        return 1;
    // Real DTDs lead through one or two elements: those are kept in a short
    // list, and only a long walk keeps a set of where it has been.
    constexpr size_t kFew = 16;
    std::vector<const TContent *> todo;
    // Starts with this content itself, so a cycle leading back here is not walked again.
    std::vector<const TContent *> seen{this};
    std::unordered_set<const TContent *> seenMany;
    const auto visit = [&](const TContent *next) {
        if (seenMany.empty()) {
            if (std::find(seen.begin(), seen.end(), next) != seen.end())
                return;
            seen.push_back(next);
            if (seen.size() > kFew)
                seenMany.insert(seen.begin(), seen.end());
        } else if (!seenMany.insert(next).second) {
            return;
        }
        todo.push_back(next);
    };
    for (const TContent *next : Through)
        visit(next);
    while (!todo.empty()) {
        const TContent *at = todo.back();
        todo.pop_back();
        if (at->Names.count(Name))
            return 1;
        for (const TContent *next : at->Through)
            visit(next);
    }
    return 0;
}

void TValidationModel::TNameSet::Finish()
{
    // Must order names by the same comparison count searches with. Sorting also puts equal names
    // side by side, which std::unique relies on.
    std::sort(FNames.begin(), FNames.end(), [](const std::string &a, const std::string &b) { return ascii::ILess(a, b); });
    FNames.erase(std::unique(FNames.begin(), FNames.end(),
                             [](const std::string &a, const std::string &b) { return ascii::IEquals(a, b); }),
                 FNames.end());
    FNames.shrink_to_fit();
}

size_t TValidationModel::TNameSet::count(std::string_view Name) const
{
    // Finds the first held name not less than Name, which may be a different one: with A and TD
    // held, "tb" lands on TD, so the equality test decides.
    const auto it = std::lower_bound(FNames.begin(), FNames.end(), Name,
                                     [](const std::string &held, std::string_view n) { return ascii::ILess(held, n); });
    return it != FNames.end() && ascii::IEquals(*it, Name) ? 1 : 0;
}

// The result is nullptr for an undeclared element and otherwise lasts until the next LoadDTD.
const TValidationModel::TElementFacts *TValidationModel::Facts(std::string_view Name) const
{
    const auto it = FIndex.find(Name);
    return it == FIndex.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------

TDtdSources::TDtdSources()
{
    // Each name is added together with its text, so one index serves both lists.
    for (std::string_view name : DtdResourceNames()) {
        FNames << QString::fromLatin1(name.data(), qsizetype(name.size()));
        FTexts.emplace_back(DtdResource(name));
    }
}

std::string TDtdSources::Text(int Index) const
{
    // An index of -1, as IndexOf gives for an unknown name, yields an empty text.
    return Index >= 0 && Index < Count() ? FTexts[size_t(Index)] : std::string();
}

bool TDtdSources::AddCustomDTD(const QString &Path, QString *Error)
{
    auto fail = [Error](const QString &why) {
        if (Error)
            *Error = why;
        return false;
    };
    QByteArray bytes;
    // The file is read in full before either list is touched, which is what leaves the sources
    // unchanged on failure.
    switch (readRegularFile(Path, kMaxCustomSize, bytes)) {
    case FileReadResult::Ok:
        break;
    case FileReadResult::TooLarge:
        return fail(QStringLiteral("too large"));
    default:
        return fail(QStringLiteral("cannot read"));
    }
    std::string text(bytes.constData(), size_t(bytes.size()));
    // The reader walks a zero-terminated text: a NUL inside would end it early.
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    // Index 3 is the custom slot behind the three built-in DTDs: the first custom file is appended
    // there, a later one overwrites it.
    if (FNames.size() > 3) {
        FNames[3] = Path;
        FTexts[3] = std::move(text);
    } else {
        FNames << Path;
        FTexts.push_back(std::move(text));
    }
    return true;
}

int TDtdSources::Resolve(const QString &Stored)
{
    // A custom file that was added before is found here by its path and is not read again.
    int index = IndexOf(Stored);
    if (index >= 0)
        return index;
    // A file that AddCustomDTD refuses falls through to the default without a message, as no Error
    // is passed.
    if (!Stored.isEmpty() && QFileInfo(Stored).isFile() && AddCustomDTD(Stored))
        return 3;
    return IndexOf(QStringLiteral("HTML_4"));
}

// ---------------------------------------------------------------------------

TValidatorOptions ReadValidatorOptions(const IniFile &Ini)
{
    const QString &s = kValidatorOptionsSection;
    TValidatorOptions o;
    // Each read passes the struct's initial value as the default, so a missing key leaves that
    // option as declared. The keys must match those WriteValidatorOptions uses.
    o.TagName = Ini.readBool(s, QStringLiteral("ckbTagName.Checked"), o.TagName);
    o.Braces = Ini.readBool(s, QStringLiteral("ckbBraces.Checked"), o.Braces);
    o.Attribs = Ini.readBool(s, QStringLiteral("ckbAttribs.Checked"), o.Attribs);
    o.Dispos = Ini.readBool(s, QStringLiteral("ckbDispos.Checked"), o.Dispos);
    o.EndTags = Ini.readBool(s, QStringLiteral("ckbEndTags.Checked"), o.EndTags);
    o.CustomDTDDir = Ini.readString(s, QStringLiteral("odCustomDTD.InitialDir"), o.CustomDTDDir);
    o.HTMLVersion = Ini.readString(s, QStringLiteral("HTMLVersion"), o.HTMLVersion);
    return o;
}

void WriteValidatorOptions(IniFile &Ini, const TValidatorOptions &Options)
{
    const QString &s = kValidatorOptionsSection;
    Ini.writeBool(s, QStringLiteral("ckbTagName.Checked"), Options.TagName);
    Ini.writeBool(s, QStringLiteral("ckbBraces.Checked"), Options.Braces);
    Ini.writeBool(s, QStringLiteral("ckbAttribs.Checked"), Options.Attribs);
    Ini.writeBool(s, QStringLiteral("ckbDispos.Checked"), Options.Dispos);
    Ini.writeBool(s, QStringLiteral("ckbEndTags.Checked"), Options.EndTags);
    Ini.writeString(s, QStringLiteral("odCustomDTD.InitialDir"), Options.CustomDTDDir);
    Ini.writeString(s, QStringLiteral("HTMLVersion"), Options.HTMLVersion);
}

} // namespace vt
