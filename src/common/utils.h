#pragma once

#include <QImage>
#include <QString>

namespace vt {

bool IsDelimiter(const QString &delimiters, QChar c);
// Counts maximal runs of characters that are not delimiters.
int CountWords(const QString &text, const QString &delimiters);
bool CharInString(const QString &s, QChar c);
// Source without every character that occurs in chars.
QString StripChars(const QString &source, const QString &chars);

bool IsValidEmail(const QString &address);
bool IsValidURL(const QString &url);

// Replaces two-character placeholders (codes written one after another, e.g.
// "#D#U#T") by the "^"-separated values, in the order of the codes. A value
// that holds its own placeholder is inserted once and stays.
QString ReplacePlaceholders(const QString &text, const QString &codes, const QString &values);

// One of the program's own pictures: "JPEG_SPLASH", "JPEG_UPMANAGER",
// "JPEG_ASSISTENT", "JPEG_ABOUTBOX". A null image when the name is unknown.
QImage LoadJpegResource(const QString &name);

// Opens the URL in the user's web browser (http, https and mailto only).
// Returns false when the address was refused or no browser could be started.
bool OpenURLInBrowser(const QString &url);

} // namespace vt
