#pragma once

#include <QString>

namespace vt::editor {

// vendrel's windows speak German whatever language orvanta is set to, so
// the reasons inside their messages are German too.

// A failed save as the program's writer tells it ("<file>: <reason>", or
// that the file is no regular file), in German; a reason only the system
// words (a rare error number) stays as it is.
QString GermanSaveError(const QString &WriterError);

// Why the database refused a change, in German, from the database's own
// (English) text; a cause without a German text is named as it stands.
QString GermanDatabaseError(const QString &DatabaseError);

} // namespace vt::editor
