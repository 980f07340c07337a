#pragma once

#include "support/servicedbfixture.h"

#include <QString>

namespace vt::test {

// Services for the submission tests; their forms are sent to base (a
// loopback server):
//   Nr Name      Kind Method Status Paid Manual Ticked
//   1  Getter    S    G      0      0    0      1   GET /get, fields title, url, category
//   2  Poster    V    P      0      0    0      1   POST /post, fields title, email
//   3  NoMethod  S    -      0      0    0      1   unusable: marked manual, entry
//   4  Paid      S    G      0      1    0      1   skipped
//   5  Manual    S    G      0      0    1      1   skipped
//   6  Broken    A    G      2      0    0      0   unusable: marked manual, no entry
//   7  Unticked  S    G      0      0    0      0   not sent from the page
//   8  Other     A    G      0      0    0      1   GET /other, field url
inline void makeSubmissionDatabase(const QString &folder, const QString &base)
{
    QString script = QStringLiteral(R"(
INSERT INTO dba (Nr, Name, Kategorie, Methode, Action, ManuellURL, Status, KostetGeld, NurManuell, Ausgewaehlt, Parameter1, Ref) VALUES
 (1, 'Getter', 'S', 'G', '%1/get', '%1/getter.html', 0, 0, 0, 1, 'src=vt', 1),
 (2, 'Poster', 'V', 'P', '%1/post', '%1/poster.html', 0, 0, 0, 1, '', 0),
 (3, 'NoMethod', 'S', '', '%1/x', '%1/nomethod.html', 0, 0, 0, 1, '', 0),
 (4, 'Paid', 'S', 'G', '%1/paid', '', 0, 1, 0, 1, '', 0),
 (5, 'Manual', 'S', 'G', '%1/manual', '', 0, 0, 1, 1, '', 0),
 (6, 'Broken', 'A', 'G', '%1/broken', '', 2, 0, 0, 0, '', 0),
 (7, 'Unticked', 'S', 'G', '%1/unticked', '', 0, 0, 0, 0, '', 0),
 (8, 'Other', 'A', 'G', '%1/other', '', 0, 0, 0, 1, '', 0);
INSERT INTO dbd (EngineID, FeldNrInZembrat, FeldNameInEngine) VALUES
 (1, 1, 'title;60'), (1, 2, 'url;100'), (1, 7, 'cat;20'),
 (2, 1, 'title;60'), (2, 15, 'email;60'),
 (4, 2, 'url;100'), (5, 2, 'url;100'), (6, 2, 'url;100'), (7, 2, 'url;100'),
 (8, 2, 'url;100');
INSERT INTO dbc (EngineID, KategorieNRInZembrat, KategorieInEngine) VALUES (1, 4, 'four'), (1, 5, 'shops');
)");
    makeServiceDatabase(folder, script.arg(base));
}

} // namespace vt::test
