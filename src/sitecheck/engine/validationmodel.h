#pragma once

// The element and attribute model the HTML validator checks pages against:
// one DTD read with the DTD reader, its name groups split into one element
// per name, sorted, and indexed for the validator's per-tag questions.

#include "sitecheck/engine/asciitext.h"
#include "sitecheck/engine/xmlscanner.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vt {

class IniFile;

class TValidationModel
{
public:
    TValidationModel();
    ~TValidationModel();
    TValidationModel(const TValidationModel &) = delete;
    TValidationModel &operator=(const TValidationModel &) = delete;

    // Replaces the model by the one of Text (kept while the model lives).
    void LoadDTD(std::string Text);

    const TElemList &Elements() const;
    // The first element whose name equals Name ignoring case, or nullptr.
    TElemDef *FindElement(std::string_view Name) const;
    static void ContentNames(const TElemDef &Def, std::vector<std::string> &List) { Def.ContentNames(List); }
    static void ValueNames(const TAttrDef &Def, std::vector<std::string> &List) { Def.ValueNames(List); }

    // Names kept upper case in order and found in any case, so a tag's name
    // is looked up as the page writes it, without an upper-cased copy. Most
    // elements declare a few names: a list costs a fraction of a hash set.
    class TNameSet
    {
    public:
        void insert(std::string Name) { FNames.push_back(std::move(Name)); }
        // Orders the names and drops repeats; once the set is complete.
        void Finish();
        // 1 when Name is held, else 0.
        size_t count(std::string_view Name) const;
        std::vector<std::string>::const_iterator begin() const { return FNames.begin(); }
        std::vector<std::string>::const_iterator end() const { return FNames.end(); }

    private:
        std::vector<std::string> FNames;
    };

    // The children an element allows: those its content model names, and,
    // behind a child whose start tag may be left out, that child's in turn
    // (TR in TABLE, through TBODY). The second kind is found by a walk when
    // asked, not listed: listed, a chain of such children would make the
    // lists grow with the square of the DTD.
    struct TContent {
        TNameSet Names;
        std::vector<const TContent *> Through; // of the children whose start tag may be left out
        // 1 when Name is allowed, else 0 (as a set answers).
        size_t count(std::string_view Name) const;
    };

    // What the validator asks of each tag, answered from an index built once
    // per DTD. Names are stored upper case and found in any case.
    struct TElementFacts {
        const TElemDef *Def = nullptr;
        TNameSet Attributes;
        TContent Content;
        TNameSet Inclusions;     // "+(INS|DEL)": allowed anywhere inside
        bool AnyContent = false; // type ANY: every child is allowed
        bool EndOmissible = false;
    };
    const TElementFacts *Facts(std::string_view Name) const;

private:
    void SplitNameGroups();
    void BuildIndex();

    std::string FText;
    std::unique_ptr<TXmlScanner> FScanner;
    std::unordered_map<std::string, TElementFacts, ascii::NoCaseHash, ascii::NoCaseEqual> FIndex;
};

// Every attribute definition of From whose name To lacks is copied into To.
void MergeMissingAttributes(TElemDef &To, const TElemDef &From);

// The DTD sources the options offer: the three built-in DTDs by resource name
// and at most one custom DTD file, by path.
class TDtdSources
{
public:
    static constexpr qint64 kMaxCustomSize = 16 * 1024 * 1024;

    TDtdSources();
    int Count() const { return int(FNames.size()); }
    QString Name(int Index) const { return FNames.value(Index); }
    int IndexOf(const QString &Name) const { return int(FNames.indexOf(Name)); }
    std::string Text(int Index) const;
    // Reads the file as the fourth source (replacing an earlier custom one).
    // A missing, unreadable or oversized file is refused with Error set and
    // leaves the sources as they were.
    bool AddCustomDTD(const QString &Path, QString *Error = nullptr);
    // The index to select for a stored choice: a built-in name, or a custom
    // file that still exists (added); anything else falls back to "HTML_4".
    int Resolve(const QString &Stored);

private:
    QStringList FNames;
    std::vector<std::string> FTexts;
};

// The checks and the DTD choice, kept in "check.ini" [ValidatorOptions].
struct TValidatorOptions {
    bool TagName = true;
    bool Braces = true;
    bool Attribs = false;
    bool Dispos = false;
    bool EndTags = false;
    QString CustomDTDDir = QStringLiteral(".");
    QString HTMLVersion;

    void QuickCheck() { TagName = Braces = true; Attribs = Dispos = EndTags = false; }
    void CompleteCheck() { TagName = Braces = Attribs = Dispos = EndTags = true; }
};

inline const QString kValidatorOptionsSection = QStringLiteral("ValidatorOptions");
TValidatorOptions ReadValidatorOptions(const IniFile &Ini);
void WriteValidatorOptions(IniFile &Ini, const TValidatorOptions &Options);

} // namespace vt
