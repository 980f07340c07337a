#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace vt {

class TProjektDetails;

// The import text of website details: from a start line on, 42 lines in a
// fixed order, one value per line, each optionally behind a field number and
// "=" (so that a text beginning with digits and "=" can be written).
inline constexpr int kImportFieldCount = 42;

enum class ImportFieldKind { Text, Number };
struct TImportField {
    const char *Name;     // the website record's property
    ImportFieldKind Kind;
    int Min = 0, Max = 0; // the numbers the file may hold
    bool MinusOne = false; // stored lowered by one
};
// The 42 fields in file order.
const std::array<TImportField, kImportFieldCount> &ImportFields();

// The value of a line after its prefix: leading blanks, and digits, blanks,
// "=" characters and blanks when an "=" follows the digits. No value when a
// line that is not empty holds nothing but such a prefix or blanks.
std::optional<QString> ReadImportValue(const QString &line);

enum class ImportErrorPolicy { Abort, LeaveEmpty };

// What the lines give: every field's value, or the field where reading
// stopped. Missing lines count as empty values and are listed.
struct TImportResult {
    std::array<QString, kImportFieldCount> Texts; // text fields
    std::array<int, kImportFieldCount> Numbers{}; // number fields, already lowered; -1 when left empty
    QList<int> MissingLines;                      // line numbers counted from 1
    int FailedField = -1;                         // >= 0: the import stops at this field
    int FailedLine = 0;

    bool Aborted() const { return FailedField >= 0; }
    // Writes every field into the record through its setters, in file order.
    void ApplyTo(TProjektDetails &details) const;
};

// Reads the 42 fields from startLine (counted from 1, at least 1). A field
// that cannot be read or converted, or a number outside its list, stops the
// import under Abort and is left empty under LeaveEmpty.
TImportResult ParseDetailsImport(const QStringList &lines, int startLine, ImportErrorPolicy policy);

} // namespace vt
