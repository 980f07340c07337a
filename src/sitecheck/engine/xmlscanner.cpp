#include "sitecheck/engine/xmlscanner.h"

#include "sitecheck/engine/asciitext.h"
#include "sitecheck/engine/scopedflag.h"

#include <cstring>
#include <fstream>

namespace vt {

namespace {

// How deep parameter-entity references may nest, and how much entity text a
// walk may read or insert in all, before references are left unexpanded.
constexpr size_t kMaxEntityDepth = 32;
constexpr size_t kWalkBudget = 4u << 20;

using ascii::IsBlank;

bool IsHighNameByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 0xC0 && u <= 0xD6) || (u >= 0xD8 && u <= 0xF6) || u >= 0xF8;
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsNameStart(char c)
{
    return c == ':' || c == '_' || IsLetter(c) || IsHighNameByte(c);
}

bool IsPERefTextChar(char c)
{
    return c == '.' || c == ':' || c == '_' || IsDigit(c) || IsLetter(c) || IsHighNameByte(c);
}

bool IsPERefDeclChar(char c)
{
    return IsPERefTextChar(c) || c == '-' || static_cast<unsigned char>(c) == 0xB7;
}

bool StopAtBlank(char c)
{
    return IsBlank(c);
}

bool StopAtBlankQuoteHash(char c)
{
    return IsBlank(c) || c == '"' || c == '\'' || c == '#';
}

bool StopAtBlankQuote(char c)
{
    return IsBlank(c) || c == '"' || c == '\'';
}

bool StartsWith(const char *p, std::string_view keyword)
{
    return std::strncmp(p, keyword.data(), keyword.size()) == 0;
}

// End of a name: its first character always belongs to it; it runs up to a
// character of the stop class, ")", ">" or the end of the text.
const char *NameEnd(const char *p, bool (*stop)(char))
{
    if (!*p)
        return p;
    ++p;
    while (*p && *p != ')' && *p != '>' && !stop(*p))
        ++p;
    return p;
}

// Reads the literal opened by the quote at q; returns its closing quote, or
// the end of the text when there is none.
const char *ReadLiteral(const char *q, std::string &out)
{
    const char *close = std::strchr(q + 1, *q);
    if (!close)
        close = q + 1 + std::strlen(q + 1);
    out.assign(q + 1, close);
    return close;
}

const char *FindChar(const char *p, char c)
{
    const char *hit = std::strchr(p, c);
    return hit ? hit : p + std::strlen(p);
}

// The last character of a construct that ends at *end (its closing
// character, or the end of the text).
const char *LastOf(const char *end)
{
    return *end ? end : end - 1;
}

std::string RemoveBlanks(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (!IsBlank(c))
            out += c;
    return out;
}

// Every "--" ... "--" comment removed; an unclosed one takes the rest.
std::string RemoveComments(std::string_view s)
{
    std::string out;
    size_t i = 0;
    for (;;) {
        const size_t open = s.find("--", i);
        if (open == std::string_view::npos) {
            out.append(s.substr(i));
            return out;
        }
        out.append(s.substr(i, open - i));
        const size_t close = s.find("--", open + 2);
        if (close == std::string_view::npos)
            return out;
        i = close + 2;
    }
}

const char *SkipComment(const char *p) // p after the opening "--"
{
    const char *close = std::strstr(p, "--");
    return close ? close + 2 : p + std::strlen(p);
}

TAttrType AttrTypeOf(const std::string &word)
{
    static const std::pair<std::string_view, TAttrType> kTypes[] = {
        {"CDATA", atCData},   {"ID", atID},           {"IDREF", atIdRef},     {"IDREFS", atIdRefs},
        {"ENTITY", atEntity}, {"ENTITIES", atEntities}, {"NMTOKEN", atNmToken}, {"NMTOKENS", atNmTokens},
    };
    for (const auto &[name, type] : kTypes)
        if (word == name)
            return type;
    return atUnknown;
}

} // namespace

std::string ResolveCharRefs(std::string_view S)
{
    std::string out;
    out.reserve(S.size());
    size_t i = 0;
    for (;;) {
        const size_t ref = S.find("&#", i);
        const size_t semi = ref == std::string_view::npos ? ref : S.find(';', ref + 2);
        if (semi == std::string_view::npos) {
            out.append(S.substr(i));
            return out;
        }
        out.append(S.substr(i, ref - i));
        std::string_view number = S.substr(ref + 2, semi - ref - 2);
        const bool hex = !number.empty() && (number[0] == 'x' || number[0] == 'X');
        if (hex)
            number.remove_prefix(1);
        unsigned code = 0; // low eight bits are all that count
        bool valid = !number.empty();
        for (char c : number) {
            int digit = -1;
            if (IsDigit(c))
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0) {
                valid = false;
                break;
            }
            code = (code * (hex ? 16 : 10) + static_cast<unsigned>(digit)) & 0xFF;
        }
        if (!valid)
            code = hex ? 0 : 32; // "&#RE;", the SGML record end, reads as a space
        out += static_cast<char>(code);
        i = semi + 1;
    }
}

TXmlParser::TXmlParser() = default;

TXmlParser::~TXmlParser() = default;

void TXmlParser::ClearAll()
{
    FBuffer.clear();
    FBuffer.shrink_to_fit();
    FText = nullptr;
    FSource.clear();
    FDocTypeStart = FDocTypeEnd = nullptr;
    ElementList.Clear();
    EntityList.Clear();
    ParamEntityList.Clear();
    NotationList.Clear();
    Normalize = true;
    Rewind();
}

bool TXmlParser::ReadFile(const std::string &FileName)
{
    ClearAll();
    std::ifstream in(FileName, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    in.seekg(0);
    if (!in.read(buffer.data(), size))
        return false;
    FBuffer = std::move(buffer);
    FText = FBuffer.data();
    FSource = FileName;
    return true;
}

void TXmlParser::ReadBuffer(const char *Text)
{
    ClearAll();
    FText = Text;
    FSource = "<REFERENCE>";
}

void TXmlParser::Rewind()
{
    CurPartType = ptNone;
    CurName.clear();
    CurContent.clear();
    CurStart = CurFinal = nullptr;
    FStack.clear();
    FBudget = kWalkBudget;
}

void TXmlParser::DeclarationRead(const TDeclarationInfo &) {}

void TXmlParser::Report(TDeclarationKind kind, const char *start, const char *final, TElemDef *elem,
                        TEntityDef *entity, TNotationDef *notation, const char *errorPos)
{
    TDeclarationInfo info{kind, start, final, elem, entity, notation, errorPos};
    DeclarationRead(info);
}

bool TXmlParser::NextPart()
{
    if (!FText)
        return false;
    const char *p = CurFinal ? CurFinal + 1 : FText;
    for (;;) {
        while (!*p) {
            if (FStack.empty())
                return false;
            p = PopEntity(p);
        }
        CurStart = p;
        CurName.clear();
        CurContent.clear();
        CurPartType = ptDtdc;
        const char *final;
        if (StartsWith(p, "<?xml")) {
            CurPartType = ptXmlProlog;
            final = SkipTo(p + 5, "?>");
        } else if (StartsWith(p, "<?")) {
            CurPartType = ptPI;
            CurName.assign(p + 2, NameEnd(p + 2, [](char c) { return IsBlank(c) || c == '?'; }));
            final = SkipTo(p + 2, "?>");
        } else if (StartsWith(p, "<!--")) {
            CurPartType = ptComment;
            final = SkipTo(p + 4, "-->");
        } else if (StartsWith(p, "<!DOCTYPE")) {
            final = ReadDocType(p + 9);
        } else if (StartsWith(p, "<!ENTITY")) {
            final = ReadEntityDecl(p, p + 8);
        } else if (StartsWith(p, "<!ELEMENT")) {
            final = ReadElementDecl(p, p + 9);
        } else if (StartsWith(p, "<!ATTLIST")) {
            final = ReadAttListDecl(p, p + 9);
        } else if (StartsWith(p, "<![CDATA[")) {
            CurPartType = ptCData;
            final = SkipTo(p + 9, "]]>");
        } else if (StartsWith(p, "<![")) {
            final = ReadMarkedSection(p);
        } else if (*p == '<') {
            final = ReadTag(p);
        } else {
            final = ReadText(p);
            if (Normalize && CurContent.empty()) {
                p = final + 1;
                continue;
            }
        }
        CurFinal = final;
        return true;
    }
}

const char *TXmlParser::SkipTo(const char *p, std::string_view end) const
{
    const char *hit = std::strstr(p, std::string(end).c_str());
    return hit ? hit + end.size() - 1 : p + std::strlen(p) - 1;
}

const char *TXmlParser::ReadText(const char *p)
{
    CurPartType = ptContent;
    const char *end = FindChar(p, '<');
    if (!Normalize) {
        CurContent.assign(p, end);
        return end - 1;
    }
    for (const char *q = p; q < end; ++q) {
        if (!IsBlank(*q))
            CurContent += *q;
        else if (!CurContent.empty() && CurContent.back() != ' ')
            CurContent += ' ';
    }
    if (!CurContent.empty() && CurContent.back() == ' ')
        CurContent.pop_back();
    return end - 1;
}

const char *TXmlParser::ReadTag(const char *p)
{
    const bool endTag = p[1] == '/';
    const char *name = p + (endTag ? 2 : 1);
    CurName.assign(name, NameEnd(name, [](char c) { return IsBlank(c) || c == '/'; }));
    const char *final = LastOf(FindChar(p, '>'));
    CurPartType = endTag ? ptEndTag : (*final == '>' && final[-1] == '/' ? ptEmptyTag : ptStartTag);
    return final;
}

const char *TXmlParser::PopEntity(const char *)
{
    const char *back = FStack.back().ReturnTo;
    FStack.pop_back();
    return back;
}

const char *TXmlParser::EnterParamEntity(const char *p)
{
    const char *end = p + 1;
    while (IsPERefDeclChar(*end))
        ++end;
    const TEntityDef *entity = ParamEntityList.FindByName(std::string_view(p + 1, static_cast<size_t>(end - p - 1)));
    // A ";" or a blank ending the reference goes with it; any other character
    // is read next, so "%i18n>" still ends its declaration.
    const char *after = (*end == ';' || IsBlank(*end)) ? end + 1 : end;
    if (!entity || entity->Value.empty() || FStack.size() >= kMaxEntityDepth || entity->Value.size() > FBudget)
        return after;
    FBudget -= entity->Value.size();
    FStack.push_back({after});
    return entity->Value.c_str();
}

std::string TXmlParser::ExpandParamRefs(std::string_view S)
{
    size_t budget = kWalkBudget;
    return Expand(S, 0, budget);
}

std::string TXmlParser::Expand(std::string_view s, int depth, size_t &budget) const
{
    std::string out;
    size_t i = 0;
    for (;;) {
        const size_t pct = s.find('%', i);
        if (pct == std::string_view::npos || pct + 1 == s.size()) {
            out.append(s.substr(i));
            return out;
        }
        out.append(s.substr(i, pct - i));
        // The name is the character after "%", whatever it is, and the name
        // characters after it. A name with "-" ("%HTTP-Method") is taken when
        // it is declared; otherwise the "-" ends the name ("%A.content-(A)").
        size_t nameEnd = pct + 2;
        while (nameEnd < s.size() && IsPERefTextChar(s[nameEnd]))
            ++nameEnd;
        size_t longEnd = nameEnd;
        while (longEnd < s.size() && IsPERefDeclChar(s[longEnd]))
            ++longEnd;
        const TEntityDef *entity = nullptr;
        if (longEnd > nameEnd && (entity = ParamEntityList.FindByName(s.substr(pct + 1, longEnd - pct - 1))))
            nameEnd = longEnd;
        else
            entity = ParamEntityList.FindByName(s.substr(pct + 1, nameEnd - pct - 1));
        const size_t refEnd = nameEnd + (nameEnd < s.size() && s[nameEnd] == ';' ? 1 : 0);
        if (entity && depth < static_cast<int>(kMaxEntityDepth) && entity->Value.size() <= budget) {
            budget -= entity->Value.size();
            out += Expand(entity->Value, depth + 1, budget);
        } else {
            out.append(s.substr(pct, refEnd - pct));
        }
        i = refEnd;
    }
}

const char *TXmlParser::ReadElementDecl(const char *start, const char *p)
{
    while (*p && *p != '>' && !(IsNameStart(*p) || *p == '%'))
        ++p;
    if (*p == '>')
        return p;
    if (!*p)
        return p - 1;
    const char *nameEnd = NameEnd(p, StopAtBlank);
    std::string name(p, nameEnd);
    if (name.find('%') != std::string::npos)
        name = Expand(name, 0, FBudget);
    name = ascii::ToUpper(RemoveBlanks(name));

    const char *end = FindChar(nameEnd, '>');
    std::string text = RemoveBlanks(RemoveComments(std::string_view(nameEnd, static_cast<size_t>(end - nameEnd))));
    if (!text.empty() && text[0] == ')')
        text.erase(0, 1); // left over from a name group
    text = RemoveBlanks(Expand(text, 0, FBudget));

    auto def = std::make_unique<TElemDef>();
    def->Name = name;
    if (!text.empty() && (text[0] == '-' || text[0] == 'O')) {
        def->StartTagRequired = text[0] == '-';
        text.erase(0, 1);
        if (!text.empty() && (text[0] == '-' || text[0] == 'O')) {
            def->EndTagRequired = text[0] == '-';
            text.erase(0, 1);
        }
    }
    if (text == "EMPTY")
        def->ElemType = etEmpty;
    else if (text.compare(0, 8, "(#PCDATA") == 0)
        def->ElemType = etMixed;
    else if (!text.empty() && text[0] == '(')
        def->ElemType = etChildren;
    else
        def->ElemType = etAny;
    def->Definition = std::move(text);

    const char *final = LastOf(end);
    if (name.empty())
        return final;
    if (TElemDef *old = ElementList.FindElement(name))
        ElementList.Remove(old);
    TElemDef *added = ElementList.InsertSorted(std::move(def));
    Report(dkElement, start, final, added);
    return final;
}

const char *TXmlParser::ReadAttListDecl(const char *start, const char *p)
{
    enum { ElementName, AttrName, Type, Default } phase = ElementName;
    TElemDef *elem = nullptr;
    TAttrDef *attr = nullptr;
    std::string word;
    for (;;) {
        const char c = *p;
        if (!c) {
            if (FStack.empty())
                return p - 1;
            p = PopEntity(p);
            continue;
        }
        if (IsBlank(c) || c == ')') {
            ++p;
            continue;
        }
        if (c == '-') {
            p = p[1] == '-' ? SkipComment(p + 2) : p + 1;
            continue;
        }
        if (c == '%') {
            p = EnterParamEntity(p);
            continue;
        }
        if (c == '>')
            break;
        switch (phase) {
        case ElementName: {
            if (c == '(') { // a name group, blanks allowed inside
                const char *close = FindChar(p + 1, ')');
                word.assign(p + 1, close);
                p = *close ? close + 1 : close;
            } else {
                const char *end = NameEnd(p, StopAtBlankQuoteHash);
                word.assign(p, end);
                p = end;
            }
            if (word.find('%') != std::string::npos)
                word = Expand(word, 0, FBudget);
            word = RemoveBlanks(word);
            elem = ElementList.FindElement(word);
            if (!elem) {
                auto def = std::make_unique<TElemDef>();
                def->Name = word;
                def->Definition = "ANY";
                elem = ElementList.InsertSorted(std::move(def));
            }
            phase = AttrName;
            break;
        }
        case AttrName: {
            const char *end = NameEnd(p, StopAtBlankQuoteHash);
            word.assign(p, end);
            p = end;
            if (const TAttrDef *old = elem->FindByName(word))
                elem->Remove(old);
            attr = elem->InsertSorted(std::make_unique<TAttrDef>(word, std::string()));
            phase = Type;
            break;
        }
        case Type:
            if (c == '(') {
                const char *close = FindChar(p + 1, ')');
                attr->TypeDef = RemoveBlanks(ResolveCharRefs(Expand(RemoveBlanks(std::string_view(p + 1, static_cast<size_t>(close - p - 1))), 0, FBudget)));
                attr->AttrType = atEnumeration;
                p = *close ? close + 1 : close;
            } else if (StartsWith(p, "NOTATION")) {
                attr->AttrType = atNotation;
                p += 8;
                if (*p)
                    ++p;
                while (IsBlank(*p))
                    ++p;
                if (*p) {
                    const char *close = FindChar(p + 1, ')');
                    attr->Notations = RemoveBlanks(Expand(std::string_view(p + 1, static_cast<size_t>(close - p - 1)), 0, FBudget));
                    p = *close ? close + 1 : close;
                }
            } else {
                const char *end = NameEnd(p, StopAtBlankQuoteHash);
                attr->TypeDef.assign(p, end);
                attr->AttrType = AttrTypeOf(attr->TypeDef);
                p = end;
            }
            phase = Default;
            break;
        case Default:
            if (c == '"' || c == '\'') {
                const char *close = ReadLiteral(p, word);
                attr->Value = ResolveCharRefs(Expand(word, 0, FBudget));
                p = *close ? close + 1 : close;
                phase = AttrName;
                break;
            }
            {
                const char *end = NameEnd(p, StopAtBlankQuote);
                word = Expand(std::string_view(p, static_cast<size_t>(end - p)), 0, FBudget);
                p = end;
            }
            phase = AttrName;
            if (word == "#REQUIRED") {
                attr->DefaultType = adRequired;
            } else if (word == "#IMPLIED") {
                attr->DefaultType = adImplied;
            } else if (word == "#FIXED") {
                attr->DefaultType = adFixed;
                phase = Default; // the literal that follows is the fixed value
            } else {
                attr->DefaultType = adDefault; // an unquoted value, or a keyword in another case
            }
            break;
        }
    }
    if (elem)
        Report(dkAttList, start, p, elem);
    return p;
}

const char *TXmlParser::ReadExternalId(const char *p, std::string &publicId, std::string &systemId) const
{
    const bool isPublic = StartsWith(p, "PUBLIC");
    auto seek = [](const char *q) {
        while (*q && *q != '"' && *q != '\'' && *q != '>' && *q != '[')
            ++q;
        return q;
    };
    const char *q = seek(p + 6);
    if (*q != '"' && *q != '\'')
        return q - 1;
    const char *close = ReadLiteral(q, isPublic ? publicId : systemId);
    if (isPublic && *close) {
        q = seek(close + 1);
        if (*q == '"' || *q == '\'')
            close = ReadLiteral(q, systemId);
    }
    return LastOf(close);
}

const char *TXmlParser::ReadEntityDecl(const char *start, const char *p)
{
    enum { Name, Value, NDataKeyword, NotationName, AfterValue } phase = Name;
    bool parameter = false;
    auto def = std::make_unique<TEntityDef>();
    for (;;) {
        const char c = *p;
        if (!c)
            return p - 1; // cut short: nothing is declared
        if (IsBlank(c)) {
            ++p;
            continue;
        }
        if (c == '%') {
            parameter = true;
            ++p;
            continue;
        }
        if (c == '>')
            break;
        switch (phase) {
        case Name:
            if (IsNameStart(c)) {
                const char *end = NameEnd(p, StopAtBlankQuote);
                def->Name.assign(p, end);
                p = end;
                phase = Value;
            } else {
                ++p;
            }
            break;
        case Value:
            if (c == '"' || c == '\'') {
                const char *close = ReadLiteral(p, def->Value);
                p = *close ? close + 1 : close;
                phase = AfterValue;
            } else if (StartsWith(p, "SYSTEM") || StartsWith(p, "PUBLIC")) {
                p = ReadExternalId(p, def->PublicId, def->SystemId) + 1;
                phase = NDataKeyword;
            } else {
                ++p; // an SGML entity type such as CDATA
            }
            break;
        case NDataKeyword:
            if (StartsWith(p, "NDATA")) {
                p += 5;
                phase = NotationName;
            } else {
                ++p;
            }
            break;
        case NotationName:
            if (IsNameStart(c)) {
                const char *end = NameEnd(p, StopAtBlank);
                def->NotationId.assign(p, end);
                p = end;
                phase = AfterValue;
            } else {
                ++p;
            }
            break;
        case AfterValue:
            p = (c == '-' && p[1] == '-') ? SkipComment(p + 2) : p + 1;
            break;
        }
    }
    if (def->Name.empty())
        return p;
    TEntityDef *added = nullptr;
    if (parameter) {
        if (!ParamEntityList.FindByName(def->Name)) {
            def->Value = ResolveCharRefs(def->Value);
            added = ParamEntityList.InsertSorted(std::move(def));
        }
    } else {
        if (const TEntityDef *old = EntityList.FindByName(def->Name))
            EntityList.Remove(old);
        def->Value = ResolveCharRefs(Expand(def->Value, 0, FBudget));
        added = EntityList.InsertSorted(std::move(def));
    }
    if (added)
        Report(dkEntity, start, p, nullptr, added);
    return p;
}

const char *TXmlParser::ReadNotationDecl(const char *start, const char *p)
{
    while (IsBlank(*p))
        ++p;
    auto def = std::make_unique<TNotationDef>();
    const char *end = NameEnd(p, StopAtBlank);
    def->Name.assign(p, end);
    p = end;
    while (*p && *p != '>' && !StartsWith(p, "SYSTEM") && !StartsWith(p, "PUBLIC"))
        ++p;
    if (*p && *p != '>')
        p = ReadExternalId(p, def->PublicId, def->Value) + 1;
    const char *final = LastOf(FindChar(p, '>'));
    if (def->Name.empty())
        return final;
    if (const TNotationDef *old = NotationList.FindByName(def->Name))
        NotationList.Remove(old);
    TNotationDef *added = NotationList.InsertSorted(std::move(def));
    Report(dkNotation, start, final, nullptr, nullptr, added);
    return final;
}

const char *TXmlParser::ReadMarkedSection(const char *p)
{
    const char *open = FindChar(p + 3, '[');
    if (!*open)
        return open - 1;
    // The status keywords, usually a parameter entity that a DTD sets to
    // INCLUDE or IGNORE to switch a feature on or off.
    const std::string keywords = Expand(std::string_view(p + 3, static_cast<size_t>(open - p - 3)), 0, FBudget);
    bool ignore = false, cdata = false, unknown = false;
    size_t i = 0;
    while (i < keywords.size()) {
        while (i < keywords.size() && IsBlank(keywords[i]))
            ++i;
        size_t e = i;
        while (e < keywords.size() && !IsBlank(keywords[e]))
            ++e;
        if (e > i) {
            const std::string word = ascii::ToUpper(keywords.substr(i, e - i));
            if (word == "IGNORE")
                ignore = true;
            else if (word == "CDATA" || word == "RCDATA")
                cdata = true;
            else if (word != "INCLUDE" && word != "TEMP")
                unknown = true;
        }
        i = e;
    }
    if (!ignore && !cdata && !unknown) {
        return open; // the declarations inside are read as the parts that follow
    }
    if (cdata && !ignore)
        return SkipTo(open + 1, "]]>");
    int depth = 1;
    const char *q = open + 1;
    while (*q) {
        if (q[0] == '<' && q[1] == '!' && q[2] == '[') {
            ++depth;
            q += 3;
        } else if (q[0] == ']' && q[1] == ']' && q[2] == '>') {
            if (--depth == 0)
                return q + 2;
            q += 3;
        } else {
            ++q;
        }
    }
    return q - 1;
}

const char *TXmlParser::ReadDocType(const char *p)
{
    const char *start = p - 9;
    if (start == FDocTypeStart)
        return FDocTypeEnd; // read on an earlier walk
    while (IsBlank(*p))
        ++p;
    if (IsNameStart(*p)) {
        const char *end = NameEnd(p, [](char c) { return IsBlank(c) || c == '['; });
        CurName.assign(p, end);
        p = end;
    }
    while (IsBlank(*p))
        ++p;
    if (StartsWith(p, "SYSTEM") || StartsWith(p, "PUBLIC")) {
        std::string publicId, systemId; // the external subset is never opened
        p = ReadExternalId(p, publicId, systemId) + 1;
    }
    while (IsBlank(*p))
        ++p;
    if (*p == '[')
        p = ReadSubset(p + 1);
    if (*p == ']')
        ++p;
    while (*p && *p != '>') {
        if (!IsBlank(*p))
            Report(dkError, start, p, nullptr, nullptr, nullptr, p);
        ++p;
    }
    FDocTypeStart = start;
    FDocTypeEnd = LastOf(p);
    return FDocTypeEnd;
}

const char *TXmlParser::ReadSubset(const char *p)
{
    int included = 0;
    for (;;) {
        const char c = *p;
        if (!c) {
            if (FStack.empty())
                return p;
            p = PopEntity(p);
            continue;
        }
        if (included > 0 && StartsWith(p, "]]>")) {
            --included;
            p += 3;
            continue;
        }
        if (c == ']' || c == '>')
            return p;
        if (c == '%') {
            p = EnterParamEntity(p);
            continue;
        }
        if (c != '<') {
            ++p; // blanks and stray text
            continue;
        }
        const char *final;
        if (StartsWith(p, "<!ENTITY")) {
            final = ReadEntityDecl(p, p + 8);
        } else if (StartsWith(p, "<!ELEMENT")) {
            final = ReadElementDecl(p, p + 9);
        } else if (StartsWith(p, "<!ATTLIST")) {
            final = ReadAttListDecl(p, p + 9);
        } else if (StartsWith(p, "<!NOTATION")) {
            final = ReadNotationDecl(p, p + 10);
        } else if (StartsWith(p, "<?")) {
            final = SkipTo(p + 2, "?>");
            Report(dkPI, p, final);
        } else if (StartsWith(p, "<!--")) {
            final = SkipTo(p + 4, "-->");
            Report(dkComment, p, final);
        } else if (StartsWith(p, "<![")) {
            final = ReadMarkedSection(p);
            if (*final == '[')
                ++included;
        } else {
            Report(dkError, p, p, nullptr, nullptr, nullptr, p);
            final = p;
        }
        p = final + 1;
    }
}

void TScannerXmlParser::DeclarationRead(const TDeclarationInfo &Info)
{
    switch (Info.Kind) {
    case dkElement:
        if (Scanner.OnElement)
            Scanner.OnElement(Scanner, Info.ElemDef);
        break;
    case dkAttList:
        if (Scanner.OnAttList)
            Scanner.OnAttList(Scanner, Info.ElemDef);
        break;
    case dkEntity:
        if (Scanner.OnEntity)
            Scanner.OnEntity(Scanner, Info.EntityDef);
        break;
    case dkNotation:
        if (Scanner.OnNotation)
            Scanner.OnNotation(Scanner, Info.NotationDef);
        break;
    case dkError:
        if (Scanner.OnDtdError)
            Scanner.OnDtdError(Scanner, Info.ErrorPos);
        break;
    case dkPI:
    case dkComment:
        break;
    }
}

void TXmlScanner::LoadText(const char *Text)
{
    if (!FRunning)
        Parser.ReadBuffer(Text);
}

bool TXmlScanner::SetFilename(const std::string &FileName)
{
    return !FRunning && Parser.ReadFile(FileName);
}

void TXmlScanner::Run()
{
    if (FRunning)
        return;
    const ScopedFlag running(FRunning);
    Parser.Rewind();
    while (Parser.NextPart()) {
    }
}

} // namespace vt
