#pragma once

#include <QByteArray>
#include <QString>

namespace vt::editor {

// vendrel's settings in "opts.ini" in the program folder.
struct EditorOptions {
    // Open each newly loaded submission page in the web browser.
    bool IDBrowser = false;
    // The values the test submission fills in for the website address and
    // the e-mail fields.
    QString TestWebsite = QStringLiteral("http://www.example.com/");
    QString TestEmail = QStringLiteral("test@example.com");
};

// The program's options, one process-wide record.
extern EditorOptions EditorOpts;

QString OptionsFilePath();   // ProgrammPfad + "opts.ini"
QString PlaceFilePath();     // ProgrammPfad + "einstellungen.txt"

// The options of an "opts.ini" text: keys before any section, or in the
// section "Optionen" of earlier versions.
EditorOptions ParseOptions(const QString &text);
// Reads the options; a missing file gives the defaults. A file that cannot
// be read (no regular file, over 1 MB, no text or no key in it) resets them
// to the defaults and returns false; it is kept as it was under a dated name
// ("opts.ini.unreadable-...") and the user is told where.
bool LoadOptions(EditorOptions &options, const QString &path = OptionsFilePath());
// Writes them atomically; on failure the file stays as it was, the result is
// false and *error says so in German, with the file and the reason. A file
// there that cannot be read is first kept aside.
bool SaveOptions(const EditorOptions &options, const QString &path = OptionsFilePath(), QString *error = nullptr);

// Where the main window stands: line 1 of "einstellungen.txt" is the index
// name, line 2 the 1-based record number in that order.
struct EditorPlace {
    QString indexName;
    int recordNumber = 0; // 0: none
};

// Lines after the second are ignored; an index name that is not one of the
// known orders, or a record number that is no positive number, is taken as
// none, so a damaged file never stops the program.
EditorPlace ParsePlace(const QByteArray &text);
EditorPlace ReadPlace(const QString &path = PlaceFilePath());
// As SaveOptions writes.
bool WritePlace(const EditorPlace &place, const QString &path = PlaceFilePath(), QString *error = nullptr);

} // namespace vt::editor
