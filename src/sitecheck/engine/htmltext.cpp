/*
 * Splits start tags into a name and attribute entries, decodes character references and
 * percent-encoded text, reads hexadecimal numbers and completes addresses. Both tag splitters run
 * the same scanner, SplitTagTokens, and differ in the callback that stores a token: one moves it
 * out, the other copies it into entries that already exist. Both reference decoders rest on
 * TryDecodeEntity, which leaves its output alone when it fails, so they can put back the reference
 * as written. Apart from a token buffer kept per thread, nothing is shared between calls.
 */
#include "sitecheck/engine/htmltext.h"

#include "common/chars.h"

#include "sitecheck/engine/asciitext.h"

#include <climits>

namespace vt {

namespace {

// Runs of blanks yield empty tokens, which are skipped here. A moved-from string has an
// unspecified value, so the clear is what hands SplitTagTokens the empty token it appends to next.
void StoreToken(std::string &token, std::vector<std::string> &attributes, std::string &name)
{
    if (token.empty())
        return;
    if (name.empty())
        name = std::move(token);
    else
        attributes.push_back(std::move(token));
    token.clear();
}

struct NamedChar {
    std::string_view name;
    unsigned char code;
};

// "nbsp" is an ordinary space and "tilde" the ASCII tilde on purpose: the
// tools compare and show the decoded text as plain words.
constexpr NamedChar kEntities[] = {
    {"lt", 60},       {"gt", 62},      {"nbsp", 32},    {"amp", 38},    {"quot", 34},
    {"tilde", 126},   {"iexcl", 161},  {"cent", 162},   {"pound", 163}, {"curren", 164},
    {"yen", 165},     {"brvbar", 166}, {"sect", 167},   {"uml", 168},   {"copy", 169},
    {"ordf", 170},    {"laquo", 171},  {"not", 172},    {"shy", 173},   {"reg", 174},
    {"macr", 175},    {"deg", 176},    {"plusmn", 177}, {"sup2", 178},  {"sup3", 179},
    {"acute", 180},   {"micro", 181},  {"para", 182},   {"middot", 183}, {"cedil", 184},
    {"sup1", 185},    {"ordm", 186},   {"raquo", 187},  {"frac14", 188}, {"frac12", 189},
    {"frac34", 190},  {"times", 215},
};

bool IsRefNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
}

// Decodes a reference name; false when it stands for nothing we know.
bool TryDecodeEntity(std::string_view name, std::string &out)
{
    // An empty name counts as decoded, to no text at all, so DecodeEntity returns an empty string
    // for it.
    if (name.empty()) {
        out.clear();
        return true;
    }
    if (name[0] == '#') {
        const std::string_view digits = name.substr(1);
        // Nine digits reach 999999999 at most, which fits even a 32-bit long, so the sum below
        // cannot overflow. "#65" gives 6 * 10 + 5 = 65, "#8217" a question mark, while "#0" and
        // "#x41" are refused.
        if (digits.empty() || digits.size() > 9)
            return false;
        long code = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return false;
            code = code * 10 + (c - '0');
        }
        if (code <= 0)
            return false;
        // A single-byte text has no room for larger codes.
        out.assign(1, code > 255 ? '?' : static_cast<char>(code));
        return true;
    }
    for (const NamedChar &e : kEntities)
        if (ascii::IEquals(e.name, name)) {
            out.assign(1, static_cast<char>(e.code));
            return true;
        }
    return false;
}

} // namespace

namespace {

// Calls Store(token) for each token of the tag text, in order; Store leaves
// the token empty.
template <typename F>
void SplitTagTokens(std::string_view TagText, std::string &token, F &&Store)
{
    std::string_view s = TagText;
    if (s.size() > 1 && s.front() == '<')
        s.remove_prefix(1);
    if (s.size() > 1 && s.back() == '>')
        s.remove_suffix(1);

    // Inside one kind of quote the other kind, blanks and "=" are plain text. A quote that is
    // never closed therefore makes the rest of the tag one token.
    bool inDouble = false, inSingle = false;
    // Start of the run not yet copied into token. Quotes drop out because copying stops before
    // them and resumes behind them: href="x y" ends as the single token href=x y.
    size_t stretch = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool quoted = inDouble || inSingle;
        if (!quoted && ascii::IsBlank(c)) {
            // Any white space ends a token, so pages with LF, CR LF, CR or
            // tabs inside their tags read alike.
            token.append(s, stretch, i - stretch);
            Store(token);
            stretch = i + 1;
        } else if (c == '"' && !inSingle) {
            inDouble = !inDouble;
            token.append(s, stretch, i - stretch);
            stretch = i + 1;
        } else if (c == '\'' && !inDouble) {
            inSingle = !inSingle;
            token.append(s, stretch, i - stretch);
            stretch = i + 1;
        } else if (!quoted && c == '=') {
            // The token stays open across "=", so blanks after it do not part a name from its
            // value. With i at j - 1 the loop's increment lands on j, where an opening quote is
            // still recognised.
            token.append(s, stretch, i + 1 - stretch);
            size_t j = i + 1;
            while (j < s.size() && ascii::IsBlank(s[j]))
                ++j;
            stretch = j;
            i = j - 1;
        }
    }
    token.append(s, stretch, s.size() - stretch);
    Store(token);
}

} // namespace

void SplitTag(std::string_view TagText, std::vector<std::string> &Attributes, std::string &Name)
{
    std::string token;
    SplitTagTokens(TagText, token, [&](std::string &t) { StoreToken(t, Attributes, Name); });
}

// TagText must not view Name or an entry of Attributes, as both are overwritten while it is being
// read.
void SplitTagInto(std::string_view TagText, std::vector<std::string> &Attributes, std::string &Name)
{
    // The parser splits every start tag of a page; reusing the entries'
    // storage keeps that pass free of allocations.
    thread_local std::string token;
    token.clear();
    Name.clear();
    // Counts the entries filled by this call. With three old entries and one new attribute it ends
    // at 1, and the final resize drops the two stale ones.
    size_t used = 0;
    SplitTagTokens(TagText, token, [&](std::string &t) {
        if (t.empty())
            return;
        if (Name.empty())
            Name.assign(t);
        else if (used < Attributes.size())
            Attributes[used++].assign(t);
        else
            Attributes.push_back(t), ++used;
        t.clear();
    });
    Attributes.resize(used);
}

std::string DecodeEntity(std::string_view Name)
{
    std::string out;
    if (TryDecodeEntity(Name, out))
        return out;
    return "&" + std::string(Name) + ";";
}

std::string DecodeEntities(std::string_view S)
{
    std::string out;
    // A reference shrinks to one byte at most, so the result never outgrows S.
    out.reserve(S.size());
    std::string decoded;
    size_t i = 0;
    while (i < S.size()) {
        const size_t amp = S.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(S, i, std::string_view::npos);
            break;
        }
        out.append(S, i, amp - i);
        size_t end = amp + 1;
        while (end < S.size() && IsRefNameChar(S[end]))
            ++end;
        const std::string_view name = S.substr(amp + 1, end - amp - 1);
        const char stop = end < S.size() ? S[end] : '\0';
        const bool bySemicolon = end < S.size() && stop == ';';
        // A bare "&" before a space is a plain ampersand ("Tom & Jerry"), not
        // an empty reference.
        const bool byOther = end < S.size() && !name.empty()
            && (stop == ' ' || stop == '%' || stop == '&' || stop == '+' || stop == '<' || stop == '>');
        // Only the "&" is consumed, and the name is then copied as ordinary text. So "a=1&copy=2"
        // stays unchanged, as does a reference cut off by the end of the text.
        if (!bySemicolon && !byOther) {
            out += '&';
            i = amp + 1;
            continue;
        }
        // The failed copy includes a semicolon but no other stop character: that one is added
        // below for both outcomes and would otherwise appear twice.
        if (TryDecodeEntity(name, decoded))
            out += decoded;
        else
            out.append(S, amp, end - amp + (bySemicolon ? 1 : 0));
        if (byOther)
            out += stop;
        i = end + 1;
    }
    return out;
}

std::string DecodeURL(std::string_view S)
{
    std::string out;
    out.reserve(S.size());
    for (size_t i = 0; i < S.size(); ++i) {
        const char c = S[i];
        // "%41" gives 4 * 16 + 1 = 65, the letter A. Decoded bytes are not looked at again, so
        // "%2541" becomes "%41".
        if (c == '%' && i + 2 < S.size() && HexDigitValue(S[i + 1]) >= 0 && HexDigitValue(S[i + 2]) >= 0) {
            out += static_cast<char>(HexDigitValue(S[i + 1]) * 16 + HexDigitValue(S[i + 2]));
            i += 2;
        } else if (c == '+') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string EncodeSpaces(std::string_view S)
{
    std::string out;
    out.reserve(S.size());
    for (char c : S) {
        if (c == ' ')
            out += "%20";
        else
            out += c;
    }
    return out;
}

int HexToInt(std::string_view S)
{
    if (S.empty())
        return -1;
    long long value = 0;
    for (char c : S) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return -1;
        value = value * 16 + d;
        // Checking after each digit keeps value small enough for the next multiplication.
        // "7FFFFFFF" is accepted, "80000000" gives -1.
        if (value > INT_MAX)
            return -1;
    }
    return static_cast<int>(value);
}

std::string NormalizeURL(std::string_view S)
{
    if (ascii::StartsWithLower(S, 0, "www."))
        return "http://" + std::string(S);
    if (ascii::StartsWithLower(S, 0, "ftp."))
        return "ftp://" + std::string(S);
    if (S.find("://") != std::string_view::npos)
        return std::string(S);
    return "http://" + std::string(S);
}

} // namespace vt
