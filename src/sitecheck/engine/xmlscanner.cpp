#include "sitecheck/engine/xmlscanner.h"

#include "common/regularfile.h"
#include "sitecheck/engine/asciitext.h"
#include "sitecheck/engine/scopedflag.h"

#include <QFile>

#include <cstring>
#include <functional>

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

// Trimmed, each run of blanks as one space.
std::string CollapseBlanks(std::string_view s)
{
    std::string out;
    for (char c : s) {
        if (!IsBlank(c))
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The characters of "lt", "gt", "amp", "apos" and "quot"; 0 for other names.
char PredefinedEntity(std::string_view name)
{
    if (name == "lt")
        return '<';
    if (name == "gt")
        return '>';
    if (name == "amp")
        return '&';
    if (name == "apos")
        return '\'';
    if (name == "quot")
        return '"';
    return 0;
}

// The end of a reference after "&" at s[i]: the index of its ";", or npos
// when the characters after "&" make no reference.
size_t ReferenceEnd(std::string_view s, size_t i)
{
    size_t j = i + 1;
    if (j < s.size() && s[j] == '#') {
        ++j;
        while (j < s.size() && (IsLetter(s[j]) || IsDigit(s[j])))
            ++j;
    } else {
        if (j >= s.size() || !IsNameStart(s[j]))
            return std::string_view::npos;
        while (j < s.size() && IsPERefDeclChar(s[j]))
            ++j;
    }
    return j < s.size() && s[j] == ';' && j > i + 1 ? j : std::string_view::npos;
}

bool IsExternal(const TEntityDef &entity)
{
    return !entity.SystemId.empty() || !entity.PublicId.empty();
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
    XmlVersion.clear();
    XmlEncoding.clear();
    XmlStandalone = false;
    DocTypeName.clear();
    CurrentEncoding.clear();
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
    // As large as a custom DTD may be.
    constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
    QByteArray bytes;
    if (readRegularFile(QFile::decodeName(FileName.c_str()), kMaxBytes, bytes) != FileReadResult::Ok)
        return false;
    std::vector<char> buffer(bytes.begin(), bytes.end());
    buffer.push_back('\0');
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
    FResume = nullptr;
    TagAttributes.Clear();
    FStack.clear();
    FRetired.clear();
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
    const char *p = FResume ? FResume : (CurFinal ? CurFinal + 1 : FText);
    FResume = nullptr;
    FRetired.clear();
    for (;;) {
        while (!*p) {
            if (FStack.empty())
                return false;
            p = PopEntity(p);
        }
        CurStart = p;
        const size_t depth = FStack.size();
        CurName.clear();
        CurContent.clear();
        TagAttributes.Clear();
        CurPartType = ptNone; // a declaration or marked section at the top level
        const char *final;
        // "<?xml-stylesheet" and the like are processing instructions.
        if (StartsWith(p, "<?xml") && (IsBlank(p[5]) || p[5] == '?')) {
            CurPartType = ptXmlProlog;
            const char *close = std::strstr(p + 5, "?>");
            const char *limit = close ? close : p + std::strlen(p);
            ReadAttributes(p + 5, limit);
            for (int i = 0; i < TagAttributes.Count(); ++i) {
                TAttr *a = TagAttributes.ItemAt(i);
                a->Value = ResolveEntityRefs(a->Value);
            }
            const std::string encoding = TagAttributes.ValueOf("encoding");
            if (FStack.empty()) { // an external entity's text declaration keeps the document's values
                XmlVersion = TagAttributes.ValueOf("version");
                XmlEncoding = encoding;
                XmlStandalone = TagAttributes.ValueOf("standalone") == "yes";
            }
            CurrentEncoding = encoding.empty() ? "UTF-8" : encoding;
            final = close ? close + 1 : LastOf(limit);
        } else if (StartsWith(p, "<?")) {
            CurPartType = ptPI;
            const char *nameEnd = NameEnd(p + 2, [](char c) { return IsBlank(c) || c == '?'; });
            CurName.assign(p + 2, nameEnd);
            const char *close = std::strstr(nameEnd, "?>");
            const char *limit = close ? close : nameEnd + std::strlen(nameEnd);
            const char *content = nameEnd;
            while (content < limit && IsBlank(*content))
                ++content;
            CurContent.assign(content, limit);
            ReadAttributes(content, limit);
            for (int i = 0; i < TagAttributes.Count(); ++i) {
                TAttr *a = TagAttributes.ItemAt(i);
                a->Value = AttrValue(a->Value, atCData);
            }
            final = close ? close + 1 : LastOf(limit);
        } else if (StartsWith(p, "<!--")) {
            CurPartType = ptComment;
            final = SkipTo(p + 4, "-->");
            const char *close = std::strstr(p + 4, "-->");
            CurContent.assign(p + 4, close ? close : final + 1);
        } else if (StartsWith(p, "<!DOCTYPE")) {
            CurPartType = ptDtdc;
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
            const char *close = std::strstr(p + 9, "]]>");
            CurContent = TranslateText(std::string_view(p + 9, static_cast<size_t>((close ? close : final + 1) - (p + 9))));
        } else if (StartsWith(p, "<![")) {
            final = ReadMarkedSection(p);
        } else if (*p == '<') {
            final = ReadTag(p);
        } else {
            final = ReadText(p);
            if (Normalize && CurContent.empty()) {
                p = FResume ? FResume : final + 1;
                FResume = nullptr;
                continue;
            }
        }
        // A part ends at or after its start, so the walk always moves on:
        // a construct that ends behind its start within the same text (an
        // earlier reading of it that left its entity) counts as one character.
        if (FStack.size() == depth && std::less<const char *>()(final, CurStart))
            final = CurStart;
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
    std::string out;
    std::string run; // plain text, translated as one piece
    auto flush = [&] {
        if (!run.empty())
            out += TranslateText(run);
        run.clear();
    };
    const char *final = p;
    for (;;) {
        const char c = *p;
        if (!c) {
            if (FStack.empty())
                break;
            flush(); // the text goes on behind the reference of the entity that ended
            p = PopEntity(p);
            final = p - 1; // the reference's ";"
            continue;
        }
        if (c == '<')
            break;
        final = p;
        if (c != '&') {
            run += c;
            ++p;
            continue;
        }
        // Only as much of the text as the reference can span is looked at.
        const char *scan = p + 1;
        while (*scan == '#' || IsPERefDeclChar(*scan))
            ++scan;
        const std::string_view rest(p, static_cast<size_t>(scan - p) + (*scan ? 1 : 0));
        const size_t semi = ReferenceEnd(rest, 0);
        if (semi == std::string_view::npos) {
            run += c; // a bare "&" is kept
            ++p;
            continue;
        }
        const std::string_view ref = rest.substr(0, semi + 1);
        const char *after = p + semi + 1;
        final = p + semi;
        if (ref[1] == '#') {
            flush();
            out += ResolveCharRefs(ref);
            p = after;
            continue;
        }
        const std::string_view name = ref.substr(1, ref.size() - 2);
        if (const char ch = PredefinedEntity(name)) {
            flush();
            out += ch;
            p = after;
            continue;
        }
        const TEntityDef *entity = EntityList.FindByName(name);
        const char *entered = nullptr;
        if (entity && EnterGeneralEntity(*entity, after, entered)) {
            flush();
            p = entered;
            continue;
        }
        run.append(ref); // undeclared, or not to be read: kept as written
        p = after;
    }
    flush();
    FResume = p;
    CurContent = Normalize ? CollapseBlanks(out) : std::move(out);
    return final;
}

bool TXmlParser::EnterGeneralEntity(const TEntityDef &entity, const char *returnTo, const char *&p)
{
    if (FStack.size() >= kMaxEntityDepth)
        return false;
    if (IsExternal(entity)) {
        std::unique_ptr<TXmlParser> external = OpenExternal(entity.SystemId, entity.PublicId, entity.NotationId);
        if (!external || !external->Text())
            return false;
        const size_t size = std::strlen(external->Text());
        if (size > FBudget)
            return false;
        FBudget -= size;
        p = external->Text();
        StackEntry entry{returnTo, CurrentEncoding.empty() ? std::string("UTF-8") : CurrentEncoding,
                         std::move(external), nullptr};
        FStack.push_back(std::move(entry));
        return true;
    }
    if (entity.Value.size() > FBudget)
        return false;
    FBudget -= entity.Value.size();
    // A copy: the text may declare its own entity again while it is read.
    auto copy = std::make_unique<std::string>(entity.Value);
    p = copy->c_str();
    FStack.push_back({returnTo, std::string(), nullptr, std::move(copy)});
    return true;
}

std::string TXmlParser::ResolveEntityRefs(std::string_view S) const
{
    std::string out;
    out.reserve(S.size());
    size_t i = 0;
    while (i < S.size()) {
        if (S[i] != '&') {
            out += S[i++];
            continue;
        }
        const size_t semi = ReferenceEnd(S, i);
        if (semi == std::string_view::npos) {
            out += S[i++];
            continue;
        }
        const std::string_view ref = S.substr(i, semi - i + 1);
        i = semi + 1;
        if (ref[1] == '#') {
            out += ResolveCharRefs(ref);
            continue;
        }
        const std::string_view name = ref.substr(1, ref.size() - 2);
        if (const char ch = PredefinedEntity(name)) {
            out += ch;
        } else if (const TEntityDef *entity = EntityList.FindByName(name); entity && !IsExternal(*entity)) {
            out += entity->Value;
        } else {
            out.append(ref);
        }
    }
    return out;
}

std::unique_ptr<TXmlParser> TXmlParser::OpenExternal(const std::string &, const std::string &, const std::string &)
{
    return nullptr;
}

std::string TXmlParser::TranslateText(std::string_view Text)
{
    if (!ascii::IEquals(CurrentEncoding, "UTF-8"))
        return std::string(Text);
    std::string out;
    out.reserve(Text.size());
    auto continuation = [&](size_t i) { return i < Text.size() && (static_cast<unsigned char>(Text[i]) & 0xC0) == 0x80; };
    for (size_t i = 0; i < Text.size(); ++i) {
        const auto b = static_cast<unsigned char>(Text[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else if (b >= 0xC0 && b <= 0xDF && continuation(i + 1)) {
            const unsigned code = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(Text[i + 1]) & 0x3Fu);
            out += static_cast<char>(code <= 0xFF ? code : 0x80); // beyond Latin-1: no wrong letter
            ++i;
        } else {
            // A longer sequence, or a stray byte: one placeholder for the character.
            const size_t length = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 0;
            for (size_t k = 0; k < length && continuation(i + 1); ++k)
                ++i;
            out += static_cast<char>(0x80);
        }
    }
    return out;
}

const char *TXmlParser::ReadAttributes(const char *p, const char *limit)
{
    // Without a limit a tag's attributes end at ">" or "/" outside quotes.
    auto atEnd = [limit](const char *q) { return limit ? q >= limit : (!*q || *q == '>' || *q == '/'); };
    auto inText = [limit](const char *q) { return *q && (!limit || q < limit); };
    for (;;) {
        while (!atEnd(p) && IsBlank(*p))
            ++p;
        if (atEnd(p))
            return p;
        const char *name = p;
        while (!atEnd(p) && !IsBlank(*p) && *p != '=')
            ++p;
        if (p == name) { // a stray "="
            ++p;
            continue;
        }
        std::string attrName(name, p);
        const char *q = p;
        while (!atEnd(q) && IsBlank(*q))
            ++q;
        std::string raw;
        if (!atEnd(q) && *q == '=') {
            ++q;
            while (!atEnd(q) && IsBlank(*q))
                ++q;
            if (inText(q) && (*q == '"' || *q == '\'')) {
                const char quote = *q;
                const char *close = q + 1;
                while (inText(close) && *close != quote)
                    ++close;
                raw.assign(q + 1, close);
                q = inText(close) ? close + 1 : close;
            } else {
                const char *v = q;
                while (!atEnd(q) && !IsBlank(*q))
                    ++q;
                raw.assign(v, q);
            }
            p = q;
        } else {
            raw = attrName; // a minimised attribute: its name is its value
        }
        if (!TagAttributes.FindByName(attrName)) // the first of two namesakes counts
            TagAttributes.InsertSorted(std::make_unique<TAttr>(std::move(attrName), std::move(raw)));
    }
}

std::string TXmlParser::AttrValue(std::string_view raw, TAttrType type)
{
    // Translated before the references are decoded, so "&#233;" stays one
    // Latin-1 letter in a UTF-8 document.
    std::string value = ResolveEntityRefs(TranslateText(raw));
    for (char &c : value)
        if (IsBlank(c))
            c = ' ';
    if (type != atUnknown && type != atCData)
        value = CollapseBlanks(value);
    return value;
}

void TXmlParser::AddDeclaredAttributes()
{
    const TElemDef *elem = ElementList.FindElement(CurName);
    for (int i = 0; i < TagAttributes.Count(); ++i) {
        TAttr *attr = TagAttributes.ItemAt(i);
        const TAttrDef *def = elem ? elem->FindByName(attr->Name) : nullptr;
        if (def) {
            attr->AttrType = def->AttrType;
            if (def->DefaultType == adImplied)
                attr->ValueType = avImplied;
        }
        if (def && def->DefaultType == adFixed) {
            attr->ValueType = avFixed;
            attr->Value = def->Value;
        } else {
            attr->Value = AttrValue(attr->Value, attr->AttrType);
        }
    }
    if (!elem)
        return;
    for (int i = 0; i < elem->Count(); ++i) {
        const TAttrDef *def = elem->ItemAt(i);
        if (def->Value.empty() || TagAttributes.FindByName(def->Name))
            continue;
        auto attr = std::make_unique<TAttr>(def->Name, def->Value);
        attr->ValueType = def->DefaultType == adFixed ? avFixed : avDefault;
        attr->AttrType = def->AttrType;
        if (attr->AttrType != atUnknown && attr->AttrType != atCData)
            attr->Value = CollapseBlanks(attr->Value);
        TagAttributes.InsertSorted(std::move(attr));
    }
}

const char *TXmlParser::ReadTag(const char *p)
{
    const bool endTag = p[1] == '/';
    const char *name = p + (endTag ? 2 : 1);
    const char *nameEnd = (*name == '>' || !*name) ? name : NameEnd(name, [](char c) { return IsBlank(c) || c == '/'; });
    CurName.assign(name, nameEnd);
    const char *q = endTag ? nameEnd : ReadAttributes(nameEnd, nullptr);
    bool slash = false;
    while (*q && *q != '>') {
        slash = slash || *q == '/';
        ++q;
    }
    CurPartType = endTag ? ptEndTag : (slash ? ptEmptyTag : ptStartTag);
    if (endTag)
        TagAttributes.Clear();
    else
        AddDeclaredAttributes();
    return LastOf(q);
}

const char *TXmlParser::PopEntity(const char *)
{
    const char *back = FStack.back().ReturnTo;
    if (!FStack.back().Encoding.empty())
        CurrentEncoding = FStack.back().Encoding;
    // Kept until the next part, whose first character may lie in its text.
    FRetired.push_back(std::move(FStack.back()));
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
    FStack.push_back({after, std::string(), nullptr, nullptr});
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
    // Only the parameter entities opened inside the list are left at their
    // end: a list cut short by the end of the text it stands in ends there,
    // and does not read on behind that text's reference into text already read.
    const size_t floor = FStack.size();
    for (;;) {
        const char c = *p;
        if (!c) {
            if (FStack.size() <= floor)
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
    if (start == FDocTypeStart) {
        CurName = DocTypeName;
        return FDocTypeEnd; // read on an earlier walk
    }
    // Entity texts already being read stay: this declaration may stand in one.
    const size_t base = FStack.size();
    while (IsBlank(*p))
        ++p;
    if (IsNameStart(*p)) {
        const char *end = NameEnd(p, [](char c) { return IsBlank(c) || c == '['; });
        CurName.assign(p, end);
        p = end;
    }
    DocTypeName = CurName;
    while (IsBlank(*p))
        ++p;
    bool external = false;
    std::string publicId, systemId;
    if (StartsWith(p, "SYSTEM") || StartsWith(p, "PUBLIC")) {
        external = true;
        p = ReadExternalId(p, publicId, systemId) + 1;
    }
    while (IsBlank(*p))
        ++p;
    if (*p == '[') {
        p = ReadSubset(p + 1, base);
        if (FStack.size() > base) { // the subset ended inside a parameter entity
            Report(dkError, start, p, nullptr, nullptr, nullptr, p);
            while (FStack.size() > base)
                p = PopEntity(p);
        }
    }
    if (*p == ']')
        ++p;
    while (*p && *p != '>') {
        if (!IsBlank(*p))
            Report(dkError, start, p, nullptr, nullptr, nullptr, p);
        ++p;
    }
    FDocTypeStart = start;
    FDocTypeEnd = LastOf(p);
    // The external subset after the internal one, so that the document's own
    // parameter entities, declared first, win.
    if (external) {
        if (std::unique_ptr<TXmlParser> subset = OpenExternal(systemId, publicId, std::string())) {
            const char *text = subset->Text() ? std::strstr(subset->Text(), "<!") : nullptr;
            if (text) {
                const std::string encoding = CurrentEncoding;
                ReadSubset(text, base);
                while (FStack.size() > base)
                    PopEntity(nullptr);
                CurrentEncoding = encoding;
            }
        }
    }
    return FDocTypeEnd;
}

const char *TXmlParser::ReadSubset(const char *p, size_t base)
{
    int included = 0;
    for (;;) {
        const char c = *p;
        if (!c) {
            if (FStack.size() <= base)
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

std::unique_ptr<TXmlParser> TScannerXmlParser::OpenExternal(const std::string &SystemId, const std::string &PublicId,
                                                            const std::string &Notation)
{
    if (Scanner.OnLoadExternal)
        return Scanner.OnLoadExternal(Scanner, SystemId, PublicId, Notation);
    return TXmlParser::OpenExternal(SystemId, PublicId, Notation);
}

std::string TScannerXmlParser::TranslateText(std::string_view Text)
{
    if (Scanner.OnTranslateEncoding)
        return Scanner.OnTranslateEncoding(Scanner, CurrentEncoding, Text);
    return TXmlParser::TranslateText(Text);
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
    TXmlParser &p = Parser;
    while (p.NextPart()) {
        switch (p.CurPartType) {
        case ptXmlProlog:
            if (OnXmlProlog)
                OnXmlProlog(*this, p.TagAttributes.ValueOf("version"), p.TagAttributes.ValueOf("encoding"),
                            p.TagAttributes.ValueOf("standalone") == "yes");
            break;
        case ptComment:
            if (OnComment)
                OnComment(*this, p.CurContent);
            break;
        case ptPI:
            if (OnPI)
                OnPI(*this, p.CurName, p.CurContent, p.TagAttributes);
            break;
        case ptDtdc:
            if (OnDtdRead)
                OnDtdRead(*this, p.CurName);
            break;
        case ptStartTag:
            if (OnStartTag)
                OnStartTag(*this, p.CurName, p.TagAttributes);
            break;
        case ptEmptyTag:
            if (OnEmptyTag)
                OnEmptyTag(*this, p.CurName, p.TagAttributes);
            break;
        case ptEndTag:
            if (OnEndTag)
                OnEndTag(*this, p.CurName);
            break;
        case ptContent:
            if (OnContent)
                OnContent(*this, p.CurContent);
            break;
        case ptCData:
            if (OnCData)
                OnCData(*this, p.CurContent);
            break;
        case ptNone:
            break;
        }
    }
}

} // namespace vt
