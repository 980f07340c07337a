#pragma once

// Text routines the site-checker tools share. Text is handled byte by byte;
// decoded characters are single bytes (codes up to 255).

#include <string>
#include <string_view>
#include <vector>

namespace vt {

// Splits the text of a start tag into its name and attribute entries
// ("name=value" with the quotes dropped, or a bare word). A leading "<" and a
// trailing ">" are dropped. The first token becomes Name while Name is empty.
void SplitTag(std::string_view TagText, std::vector<std::string> &Attributes, std::string &Name);
// The same split into reused storage: Name and Attributes are replaced, the
// entries' buffers are kept where they fit.
void SplitTagInto(std::string_view TagText, std::vector<std::string> &Attributes, std::string &Name);

// Replaces character references: "&name;", and "&name" ended by a space,
// "%", "&", "+", "<" or ">" (that character is kept). References that cannot
// be decoded stay exactly as written; "&;" is dropped.
std::string DecodeEntities(std::string_view S);
// The character a reference name stands for ("lt", "#65", ...); a name that
// cannot be decoded gives the reference as written ("&name;").
std::string DecodeEntity(std::string_view Name);

// "%" and two hexadecimal digits give that byte, "+" a space; anything else,
// a "%" without two hexadecimal digits included, is copied.
std::string DecodeURL(std::string_view S);
// Every space becomes "%20".
std::string EncodeSpaces(std::string_view S);
// The value of S read as hexadecimal; -1 when S is empty, holds another
// character or does not fit in an int.
int HexToInt(std::string_view S);
// Completes an address without a scheme: "www." gets "http://", "ftp."
// "ftp://", anything without "://" "http://".
std::string NormalizeURL(std::string_view S);

} // namespace vt
