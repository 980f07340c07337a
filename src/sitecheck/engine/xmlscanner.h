#pragma once

// The DTD reader: turns the text of a document type definition, in SGML or
// XML declaration syntax, into the model of dtdmodel.h. No XML library is
// involved. The walk never stops with an error: whatever the text holds,
// reading ends at its end with the model gathered so far.
//
// Where SGML and XML part, it reads:
//  - omission flags ("- O"), name groups ("(OL|UL)", "( %heading )"),
//    comments between "--" pairs, and SGML attribute types (kept as written,
//    atUnknown) and unquoted defaults;
//  - element names upper-cased and matched ignoring case; attribute and
//    entity names case-sensitive; a later element or attribute declaration
//    replaces the earlier one, as does a later general entity;
//  - a parameter entity keeps its first declaration, as SGML has it: DTDs
//    declare a feature's version of an entity inside a marked section first
//    and the fallback after it;
//  - marked sections "<![ %switch; [ ... ]]>": read when the keyword expands
//    to INCLUDE (or to nothing), skipped with their nested sections when it is
//    IGNORE, CDATA, RCDATA or unknown;
//  - parameter-entity references need no ";". External entities are never
//    opened: their replacement text stays empty.
// Parameter-entity expansion is bounded in depth and in total size per walk,
// so self-referencing or exploding entities end in references left unexpanded.
//
// It also reads XML documents part by part: prolog, tags with their
// attributes (declared defaults added), text with its references decoded,
// comments, processing instructions and CDATA sections. A document names
// external entities by file or address; the parser opens none of them
// itself, and a scanner does so only through a connected OnLoadExternal.

#include "sitecheck/engine/dtdmodel.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

enum TPartType : uint8_t {
    ptNone, ptXmlProlog, ptComment, ptPI, ptDtdc, ptStartTag, ptEmptyTag, ptEndTag, ptContent, ptCData,
};

enum TDeclarationKind : uint8_t { dkElement, dkAttList, dkEntity, dkNotation, dkPI, dkComment, dkError };

struct TDeclarationInfo {
    TDeclarationKind Kind;
    const char *Start = nullptr; // first and last character of the declaration
    const char *Final = nullptr;
    TElemDef *ElemDef = nullptr; // element; for an attribute list, the element whose attributes it declared
    TEntityDef *EntityDef = nullptr;
    TNotationDef *NotationDef = nullptr;
    const char *ErrorPos = nullptr;
};

class TXmlParser;

// "&#n;" and "&#xh;" become the byte with the number's low eight bits; a
// decimal reference that is no number ("&#RE;") a space, a hexadecimal one 0.
std::string ResolveCharRefs(std::string_view S);

class TXmlParser
{
public:
    TXmlParser();
    virtual ~TXmlParser();
    TXmlParser(const TXmlParser &) = delete;
    TXmlParser &operator=(const TXmlParser &) = delete;

    // Empties the model and forgets the text.
    void ClearAll();
    // Reads the whole file into a buffer the parser owns; a file that cannot
    // be read leaves the parser empty (false).
    bool ReadFile(const std::string &FileName);
    // Uses a zero-terminated text in place: it must stay unchanged and alive
    // while the parser walks it and its part pointers are used.
    void ReadBuffer(const char *Text);
    // Starts a walk from the beginning; the model is kept.
    void Rewind();
    // Reads the next part; false at the end of the text.
    bool NextPart();

    // Parameter-entity references in S replaced by their expanded text; a
    // reference to an undeclared name stays as written.
    std::string ExpandParamRefs(std::string_view S);
    // General-entity, predefined and character references in S replaced, in
    // one pass: an inserted text is not decoded again. Undeclared and
    // external references stay as written.
    std::string ResolveEntityRefs(std::string_view S) const;

    // A parser holding the text of an external entity, or nullptr. Nothing
    // is opened here: an entity of a document may name any file or address.
    virtual std::unique_ptr<TXmlParser> OpenExternal(const std::string &SystemId, const std::string &PublicId,
                                                     const std::string &Notation);
    // A piece of the document as the single-byte text the reader works in:
    // with the encoding UTF-8, characters up to U+00FF become their byte and
    // every other character one byte 0x80; other encodings pass unchanged.
    virtual std::string TranslateText(std::string_view Text);

    const std::string &Source() const { return FSource; } // file name, or "<REFERENCE>"
    const char *Text() const { return FText; }

    // The XML prolog's values, kept from the document's own prolog.
    std::string XmlVersion;
    std::string XmlEncoding;
    bool XmlStandalone = false;
    std::string DocTypeName;     // the root element a document type declaration names
    std::string CurrentEncoding; // of the text being read; empty before a prolog
    bool Normalize = true; // text parts trimmed, blank runs as one space; empty ones skipped

    // The current part.
    TPartType CurPartType = ptNone;
    std::string CurName;
    std::string CurContent;
    const char *CurStart = nullptr;
    const char *CurFinal = nullptr;

    TElemList ElementList;
    TNvpList<TEntityDef> EntityList;      // general entities
    TNvpList<TEntityDef> ParamEntityList; // parameter entities
    TNvpList<TNotationDef> NotationList;
    TAttrList TagAttributes; // of the current tag or processing instruction

protected:
    virtual void DeclarationRead(const TDeclarationInfo &Info);

private:
    struct StackEntry {
        const char *ReturnTo;
        std::string Encoding;                  // to restore when not empty
        std::unique_ptr<TXmlParser> External;  // the text of an external entity
        std::unique_ptr<std::string> Copy;     // a general entity's text, safe from redeclaration
    };

    void Report(TDeclarationKind kind, const char *start, const char *final, TElemDef *elem = nullptr,
                TEntityDef *entity = nullptr, TNotationDef *notation = nullptr, const char *errorPos = nullptr);

    const char *EnterParamEntity(const char *p);
    const char *PopEntity(const char *p);
    std::string Expand(std::string_view s, int depth, size_t &budget) const;

    const char *ReadElementDecl(const char *start, const char *p);
    const char *ReadAttListDecl(const char *start, const char *p);
    const char *ReadEntityDecl(const char *start, const char *p);
    const char *ReadNotationDecl(const char *start, const char *p);
    const char *ReadExternalId(const char *p, std::string &publicId, std::string &systemId) const;
    const char *ReadMarkedSection(const char *p);
    const char *ReadDocType(const char *p);
    const char *ReadSubset(const char *p, size_t base);
    const char *ReadText(const char *p);
    const char *ReadTag(const char *p);
    const char *ReadAttributes(const char *p, const char *limit);
    void AddDeclaredAttributes();
    std::string AttrValue(std::string_view raw, TAttrType type);
    bool EnterGeneralEntity(const TEntityDef &entity, const char *returnTo, const char *&p);
    const char *SkipTo(const char *p, std::string_view end) const;

    std::vector<char> FBuffer; // owned text of a file
    const char *FText = nullptr;
    std::string FSource;
    const char *FDocTypeStart = nullptr; // a document type declaration already read
    const char *FDocTypeEnd = nullptr;
    std::vector<StackEntry> FStack;
    std::vector<StackEntry> FRetired; // entity texts left during the current part
    size_t FBudget = 0; // entity text that may still be read or inserted in this walk
    const char *FResume = nullptr; // where the next part starts, when not after CurFinal
};

class TXmlScanner;

// The parser of a scanner: raises the scanner's declaration events.
class TScannerXmlParser : public TXmlParser
{
public:
    explicit TScannerXmlParser(TXmlScanner &scanner) : Scanner(scanner) {}

    std::unique_ptr<TXmlParser> OpenExternal(const std::string &SystemId, const std::string &PublicId,
                                             const std::string &Notation) override;
    std::string TranslateText(std::string_view Text) override;

protected:
    void DeclarationRead(const TDeclarationInfo &Info) override;

private:
    TXmlScanner &Scanner;
};

// Reads one DTD: LoadText (or Filename), then Run; the model stays in
// Parser until the next load. Scanners share nothing; one belongs to one thread.
class TXmlScanner
{
public:
    TXmlScanner() : Parser(*this) {}

    TScannerXmlParser Parser;

    void LoadText(const char *Text);               // read in place; keep it alive until Run returns
    bool SetFilename(const std::string &FileName); // reads the file
    const std::string &Filename() const { return Parser.Source(); }
    // Walks the whole text once. Loading or running again from inside an
    // event handler is refused.
    void Run();
    bool Running() const { return FRunning; }

    // The parts of a document, fired after each part is read; the part's
    // name, content and attributes are also in Parser.
    std::function<void(TXmlScanner &, const std::string &Version, const std::string &Encoding, bool Standalone)>
        OnXmlProlog;
    std::function<void(TXmlScanner &, const std::string &Comment)> OnComment;
    std::function<void(TXmlScanner &, const std::string &Target, const std::string &Content, const TAttrList &)> OnPI;
    std::function<void(TXmlScanner &, const std::string &RootName)> OnDtdRead;
    std::function<void(TXmlScanner &, const std::string &Name, const TAttrList &)> OnStartTag;
    std::function<void(TXmlScanner &, const std::string &Name, const TAttrList &)> OnEmptyTag;
    std::function<void(TXmlScanner &, const std::string &Name)> OnEndTag;
    std::function<void(TXmlScanner &, const std::string &Content)> OnContent;
    std::function<void(TXmlScanner &, const std::string &Content)> OnCData;
    // The declarations, as they are read.
    std::function<void(TXmlScanner &, TElemDef *)> OnElement;
    std::function<void(TXmlScanner &, TElemDef *)> OnAttList;
    std::function<void(TXmlScanner &, TEntityDef *)> OnEntity;
    std::function<void(TXmlScanner &, TNotationDef *)> OnNotation;
    std::function<void(TXmlScanner &, const char *ErrorPos)> OnDtdError;
    // In place of the parser's own OpenExternal and TranslateText.
    std::function<std::unique_ptr<TXmlParser>(TXmlScanner &, const std::string &SystemId, const std::string &PublicId,
                                              const std::string &Notation)>
        OnLoadExternal;
    std::function<std::string(TXmlScanner &, const std::string &Encoding, std::string_view Text)> OnTranslateEncoding;

private:
    bool FRunning = false;
};

} // namespace vt
