/*
 * Turns the lines of an import text into a website record in two stages. ParseDetailsImport walks
 * the field table in step with the lines, strips each prefix through ReadImportValue, and checks
 * and converts the numbers into a TImportResult. ApplyTo then copies that result into the record
 * by property name. The record stays untouched until ApplyTo runs, so a caller can look at
 * Aborted() in between.
 */
#include "submission/engine/detailsimport.h"

#include "data/projectproperties.h"
#include "submission/engine/detailrules.h"

#include <QRegularExpression>

#include <algorithm>

namespace vt {

namespace {

using K = ImportFieldKind;

// Takes the number as written in the file, before it is lowered by one.
bool inList(const TImportField &field, int number)
{
    if (number < field.Min || number > field.Max)
        return false;
    // The category list has gaps.
    return qstrcmp(field.Name, "Category") != 0 || IsOfferedCategory(number);
}

} // namespace

const std::array<TImportField, kImportFieldCount> &ImportFields()
{
    // The position is the format: entry f is read from line startLine + f, so moving an entry
    // changes which line feeds it.
    static const std::array<TImportField, kImportFieldCount> fields = {{
        {"Title", K::Text},
        {"URL", K::Text},
        {"DescriptionShort", K::Text},
        {"DescriptionLong", K::Text},
        {"Key1", K::Text}, {"Key2", K::Text}, {"Key3", K::Text}, {"Key4", K::Text}, {"Key5", K::Text},
        {"Key6", K::Text}, {"Key7", K::Text}, {"Key8", K::Text}, {"Key9", K::Text}, {"Key10", K::Text},
        {"Key11", K::Text}, {"Key12", K::Text}, {"Key13", K::Text}, {"Key14", K::Text}, {"Key15", K::Text},
        {"Language", K::Number, 1, 39, true},
        {"webtype", K::Number, 1, 5, true},
        {"Category", K::Number, 1, 146, true},
        {"Firstname", K::Text},
        {"Lastname", K::Text},
        {"Greeting", K::Number, 1, 2, true},
        {"Title_person", K::Text},
        {"Age", K::Number, 0, 99, false},
        {"FirstLastNameWebMaster", K::Text},
        {"WebmasterEmail", K::Text},
        {"password", K::Text},
        {"Company", K::Text},
        {"country", K::Number, 1, 239, true},
        {"State", K::Text},
        {"Address", K::Text},
        {"Postcode", K::Text},
        {"City", K::Text},
        {"GeneralEmail", K::Text},
        {"phone", K::Text},
        {"Fax", K::Text},
        {"mobile", K::Text},
        {"tollfree", K::Text},
        {"products", K::Text},
    }};
    return fields;
}

std::optional<QString> ReadImportValue(const QString &line)
{
    // An empty line is a valid empty text, unlike a bare "5 =", which gives no value below.
    if (line.isEmpty())
        return QString();
    // "12 = Berlin" gives "Berlin", "100 tips" stays whole because no "=" follows the digits, and
    // "= 5=five" gives "5=five".
    static const QRegularExpression prefix(QStringLiteral("^ *(?:[0-9]* *=+ *)?"));
    const QString value = line.mid(prefix.match(line).capturedLength());
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

void TImportResult::ApplyTo(TProjektDetails &details) const
{
    const auto &properties = DetailProperties();
    for (int f = 0; f < kImportFieldCount; ++f) {
        const QString name = QString::fromLatin1(ImportFields()[f].Name);
        const auto property = std::find_if(properties.begin(), properties.end(),
                                           [&name](const DetailProperty &p) { return p.name == name; });
        // Each name in ImportFields must be a property name, as the iterator is used right after.
        Q_ASSERT(property != properties.end());
        if (property->isNumber())
            property->setNumber(details, Numbers[f]);
        else
            property->setText(details, Texts[f]);
    }
}

TImportResult ParseDetailsImport(const QStringList &lines, int startLine, ImportErrorPolicy policy)
{
    TImportResult result;
    const auto &fields = ImportFields();
    for (int f = 0; f < kImportFieldCount; ++f) {
        const TImportField &field = fields[f];
        const int lineNumber = startLine + f;
        std::optional<QString> value;
        if (lineNumber - 1 < lines.size()) {
            value = ReadImportValue(lines.at(lineNumber - 1));
        } else {
            result.MissingLines << lineNumber;
            value = QString();
        }
        bool ok = value.has_value();
        if (field.Kind == ImportFieldKind::Number) {
            int number = 0;
            if (ok)
                number = value->trimmed().toInt(&ok, 10);
            // An empty or missing line arrives with a value but fails in toInt, so an empty number
            // field counts as failed.
            ok = ok && inList(field, number);
            // Language "7" is stored as 6, Age "7" as 7.
            result.Numbers[f] = ok ? number - (field.MinusOne ? 1 : 0) : -1;
        } else if (ok) {
            result.Texts[f] = *value;
        }
        if (!ok && policy == ImportErrorPolicy::Abort) {
            // Fields after this one keep their defaults, so their Numbers are 0, not -1.
            result.FailedField = f;
            result.FailedLine = lineNumber;
            return result;
        }
    }
    return result;
}

} // namespace vt
