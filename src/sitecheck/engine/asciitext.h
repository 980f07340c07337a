#pragma once

// Byte-wise helpers shared by the engines. Markup is ASCII, so case is folded
// for ASCII letters only; other bytes (Windows-1252 or UTF-8) pass unchanged.

#include <string>
#include <string_view>

namespace vt::ascii {

constexpr char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

constexpr char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

constexpr bool IsBlank(char c) // tab, line feed, carriage return, space
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline std::string ToLower(std::string_view s)
{
    std::string r(s);
    for (char &c : r)
        c = Lower(c);
    return r;
}

inline std::string ToUpper(std::string_view s)
{
    std::string r(s);
    for (char &c : r)
        c = Upper(c);
    return r;
}

inline bool IEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// Byte-wise order with case folded.
inline bool ILess(std::string_view a, std::string_view b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const char x = Upper(a[i]), y = Upper(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

// Hash and equality with case folded, for containers keyed by names that are
// looked up as written.
struct NoCaseHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept
    {
        // FNV-1a over the upper-cased bytes: names are short, so this beats
        // folding into a buffer and hashing that.
        size_t h = 1469598103934665603ull;
        for (const char c : s) {
            h ^= static_cast<unsigned char>(Upper(c));
            h *= 1099511628211ull;
        }
        return h;
    }
};

struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return IEquals(a, b); }
};

// True when s, from position pos, begins with the lower-case pattern, case folded.
inline bool StartsWithLower(std::string_view s, size_t pos, std::string_view lowerPattern)
{
    if (pos > s.size() || s.size() - pos < lowerPattern.size())
        return false;
    for (size_t i = 0; i < lowerPattern.size(); ++i)
        if (Lower(s[pos + i]) != lowerPattern[i])
            return false;
    return true;
}

// Trim every byte up to space (control bytes too) from both ends.
inline std::string_view Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

inline std::string_view TrimRight(std::string_view s)
{
    size_t e = s.size();
    while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(0, e);
}

} // namespace vt::ascii
