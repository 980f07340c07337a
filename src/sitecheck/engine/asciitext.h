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

// Trim in the sense of the old string routines: every byte up to space counts.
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
