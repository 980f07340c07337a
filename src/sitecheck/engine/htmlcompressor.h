#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vt {

// Raised by Compress when the progress handler asks to stop.
class ECompressBreak : public std::runtime_error
{
public:
    ECompressBreak() : std::runtime_error("Compression interrupted by user!") {}
};

// Makes an HTML page smaller. Load a text, call Compress, read the result.
//
// The passes run in this order, each when its option is set:
//   Quotes       quotes around attribute values that stay one token without
//                them are removed (see below);
//   AllReturns   "\r\r" -> "\r", "\n\n" -> "\n", then "\r\n", "\r" and "\n"
//                are deleted where they stand next to a tag or a space;
//   Returns      (only when AllReturns is off) "\r\r" -> "\r", "\n\n" -> "\n";
//   Spaces       runs of spaces become one, and spaces before ">" and
//                between tags (t*, l*, ul, blo*, p*, h*, br) are dropped;
//   SimpleTags   strong -> b, em -> i, strike -> s;
//   BlockquoteToUl  blockquote -> ul;
//   Center       "<p align=center>" (also with quotes) -> "<center>" and the
//                next "</p>" -> "</center>".
// Patterns match regardless of case. Every replacement is shorter than what
// it replaces, so a page never grows. Pre and textarea elements are left
// alone by the line-break and space passes, script elements by all but the
// first two line-break patterns, and the passes whose pattern begins with a
// carriage return also skip the inside of tags and, with Webbots, delete
// "<!--webbot ...>" markers.
//
// Quotes: inside start tags, a quoted value ("..." right after "=", blanks
// allowed between) loses its quotes when it is followed by a blank or the
// tag's ">" and its content is not empty, holds no blank, none of " ' = < > `
// and does not end with "/": it then means the same unquoted. Tags holding a
// single quote or a stray double quote, comments and the content of script,
// style and textarea elements are not touched.
//
// Each pass walks the text once and compacts it in place, so the work grows
// linearly with the page. One compressor belongs to one thread.
class THTMLCompressor
{
public:
    THTMLCompressor() = default;

    bool SimpleTags = true;
    bool Center = true;
    bool Quotes = true;
    bool Spaces = true;
    bool Returns = true;
    bool AllReturns = true;
    bool Webbots = true;
    bool BlockquoteToUl = false;

    // Raised regularly while Compress runs (every 64 KiB of examined text
    // and after each pass) with the share of the work done, 0 to 100.
    // Setting CanContinue to false stops with ECompressBreak and keeps the
    // loaded text.
    std::function<void(THTMLCompressor &Sender, uint8_t Percents, bool &CanContinue)> OnProgress;
    // Raised instead of compressing when Compress is called while it runs.
    std::function<void(THTMLCompressor &Sender)> OnBusy;

    bool Busy() const { return FBusy; }
    bool Compressed() const { return FCompressed; }
    int64_t SourceSize() const { return FSourceSize; }
    int64_t CompressedSize() const { return FCompressedSize; }

    void SetText(std::string_view S);
    std::string GetText() const { return FBuffer; }
    // Reads the rest of the stream from its current position.
    void LoadFromStream(std::istream &Stream);
    void SaveToStream(std::ostream &Stream) const;

    // Does nothing for an empty or already compressed text.
    void Compress();

private:
    class Run;
    std::string FBuffer;
    int64_t FSourceSize = 0;
    int64_t FCompressedSize = 0;
    bool FCompressed = false;
    bool FBusy = false;
};

} // namespace vt
