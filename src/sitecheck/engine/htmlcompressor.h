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

// Makes an HTML page smaller without changing how it looks: the text a
// browser shows stays the same, and a valid HTML 4 page stays valid (except
// with BlockquoteToUl, which puts text straight into a list). Load a text,
// call Compress, read the result.
//
// The passes run in this order, each when its option is set:
//   Returns or AllReturns: "\r\r" -> "\r" (this pass also deletes the
//                webbot markers, so it comes before the quotes pass);
//   Quotes       quotes around attribute values that SGML allows unquoted are
//                removed (see below);
//   AllReturns   "\n\n" -> "\n", then each "\r\n", "\r" and
//                "\n" is deleted where a browser ignores it: next to other
//                white space, at either end of the page, or between a tag and
//                a block-level tag (IsBlockLevelElement); anywhere else it
//                becomes one space, as it separates words;
//   Returns      (only when AllReturns is off) "\n\n" -> "\n";
//   Spaces       runs of spaces become one; a space before the ">" that ends
//                a tag is dropped, and so is a space between a tag and a
//                block-level tag whose name starts with t, l, ul, blo, p or h
//                (td, li, ul, blockquote, p, h1, ...), or next to "<br>";
//   SimpleTags   strong -> b, em -> i, strike -> s;
//   BlockquoteToUl  blockquote -> ul;
//   Center       "<p align=center>" (also with quotes) -> "<center>" and its
//                "</p>" -> "</center>", for a paragraph closed by its own
//                "</p>" before any block-level tag.
// Patterns match regardless of case. No replacement is longer than what it
// replaces, so a page never grows. Pre and textarea elements are left
// alone by the line-break and space passes, script elements by all but the
// first two line-break patterns, and the passes whose pattern begins with a
// carriage return also skip the inside of tags and, with Webbots, delete
// "<!--webbot ...>" markers.
//
// Quotes: inside start tags, a quoted value ("..." right after "=", blanks
// allowed between) loses its quotes when it is followed by a blank or the
// tag's ">" and consists only of letters, digits, ".", "-", "_" and ":".
// Tags holding a single quote or a stray double quote, comments (with Webbots,
// a "<!--webbot" marker ends at its first ">", as the line-break passes
// delete it) and the content of script, style and textarea elements are not
// touched. Shrinking a shrunk page again changes nothing.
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

// Elements whose tags break the flow of text (p, div, table parts, lists,
// headings, br, ...) and those of the head: white space next to their tags
// is not shown. Name in any case.
bool IsBlockLevelElement(std::string_view name);

} // namespace vt
