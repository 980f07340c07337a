#pragma once

#include <QString>

namespace vt::editor {

// vendrel's windows speak German whatever language orvanta is set to, so
// the reasons inside their messages are German too: the program's own
// readers and writers speak it under a TextLanguage, the database through
// this translation of its own English.

// Why the database refused a change, in German, from the database's own
// (English) text; a cause without a German text is named as it stands.
// With the database's file, a write the process's file-size limit refused is
// told as such.
QString GermanDatabaseError(const QString &DatabaseError, const QString &DatabaseFile = QString());

} // namespace vt::editor
