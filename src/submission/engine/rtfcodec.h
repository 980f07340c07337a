#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace vt {

// Our RTF reader and writer for what the status reports and a word
// processor's simple documents hold: paragraphs with alignment, indents and
// bullets, runs with bold, italic, underline, font, size and colour.
// Everything else (pictures, objects, style sheets, document information,
// unknown destinations) is skipped; a field keeps its result text.

// Files larger than this are refused rather than read.
inline constexpr qsizetype kRtfMaxInput = 64 * 1024 * 1024;
// Groups nested deeper than this are skipped with their content.
inline constexpr int kRtfMaxDepth = 512;

// Content of a file that the document cannot hold: reading drops it, so a
// save would remove it from the file.
enum RtfLostContent {
    RtfLostTables = 1,    // table rows and cells become tab-separated paragraphs
    RtfLostNumbering = 2, // numbered lists of a list table
    RtfLostPictures = 4,  // pictures, shapes and embedded objects
};

struct RtfReadResult {
    bool ok = false;
    QString error; // why the file was refused (ok false)
    int lost = 0;  // RtfLostContent bits
};

// Replaces the content of document with the RTF in data. The input is
// untrusted: no recursion, every count bounded by the remaining input,
// numbers clamped, table indices checked. A broken file gives what could be
// read (unbalanced braces, a cut escape); only data that is not RTF at all or
// too large is refused, and then document is left as it was.
RtfReadResult ReadRtf(const QByteArray &data, QTextDocument &document);

// The document as RTF (Windows-1252 with "\u" for everything else), which
// ReadRtf reads back to the same text and formats.
QByteArray WriteRtf(const QTextDocument &document);

// Twips (RTF's unit, 1/20 point) and the document's pixel unit (96 per inch).
inline constexpr double TwipsToPixels(int twips) { return twips / 15.0; }
inline constexpr int PixelsToTwips(double pixels) { return int(pixels * 15.0 + (pixels < 0 ? -0.5 : 0.5)); }

} // namespace vt
