/*
 * Reads the forms in a page's HTML source and maps their fields to the program's field numbers.
 * ParseFormList cuts the page into the texts of its forms; AnalyseForm takes one such text and
 * reads its method, action, fields and options; GuessFields then proposes a number for each named
 * field, and MappedFieldRows makes the numbered fields into rows for the database. Both parsers
 * work through ScanTags, whose callback returns false to end the scan, and both stop at fixed
 * limits and report that in flags. Nothing is kept between calls except constant tables built at
 * first use.
 */
#include "editor/engine/formanalysis.h"

#include "editor/engine/formtags.h"
#include "submission/engine/formencoding.h"

#include <QHash>

#include <QUrl>

namespace vt::editor {

namespace {

bool isFieldOrOption(const FormTag &tag)
{
    return !tag.closing
           && (tag.name == QLatin1String("input") || tag.name == QLatin1String("select")
               || tag.name == QLatin1String("textarea") || tag.name == QLatin1String("option"));
}

// Named character references: the Latin-1 range and the few others pages use.
char32_t namedCharacter(const QString &name)
{
    // The keys keep their case because it carries meaning: "Auml" and "auml" are two characters. A
    // name that is not listed gives 0, which DecodeHtmlText takes as not decodable.
    static const QHash<QString, char32_t> names = [] {
        QHash<QString, char32_t> h = {
            {QStringLiteral("amp"), 38},    {QStringLiteral("lt"), 60},      {QStringLiteral("gt"), 62},
            {QStringLiteral("quot"), 34},   {QStringLiteral("apos"), 39},    {QStringLiteral("euro"), 0x20AC},
            {QStringLiteral("ndash"), 0x2013}, {QStringLiteral("mdash"), 0x2014}, {QStringLiteral("hellip"), 0x2026},
            {QStringLiteral("trade"), 0x2122}, {QStringLiteral("bull"), 0x2022}, {QStringLiteral("lsquo"), 0x2018},
            {QStringLiteral("rsquo"), 0x2019}, {QStringLiteral("ldquo"), 0x201C}, {QStringLiteral("rdquo"), 0x201D},
        };
        // The position is the code: entry i stands for character 160 + i, so "nbsp" at 0 is 160,
        // "szlig" at 63 is 223 and "yuml" at 95 is 255. Taking out or moving an entry shifts the
        // others.
        static const char *latin1[] = {
            "nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect",
            "uml", "copy", "ordf", "laquo", "not", "shy", "reg", "macr",
            "deg", "plusmn", "sup2", "sup3", "acute", "micro", "para", "middot",
            "cedil", "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest",
            "Agrave", "Aacute", "Acirc", "Atilde", "Auml", "Aring", "AElig", "Ccedil",
            "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc", "Iuml",
            "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times",
            "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig",
            "agrave", "aacute", "acirc", "atilde", "auml", "aring", "aelig", "ccedil",
            "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml",
            "eth", "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide",
            "oslash", "ugrave", "uacute", "ucirc", "uuml", "yacute", "thorn", "yuml",
        };
        for (int i = 0; i < 96; ++i)
            h.insert(QLatin1String(latin1[i]), char32_t(160 + i));
        return h;
    }();
    return names.value(name, 0);
}

QString plainText(const QString &text)
{
    // Decoding comes first, so that blanks written as references, such as "nbsp", are folded by
    // simplified too.
    return DecodeHtmlText(text).simplified();
}

} // namespace

QString DecodeHtmlText(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('&')) {
            out += c;
            continue;
        }
        int j = i + 1;
        while (j < n && j - i <= 32 && (text.at(j).isLetterOrNumber() || text.at(j) == QLatin1Char('#')))
            ++j;
        const QString name = text.mid(i + 1, j - i - 1);
        const bool terminated = j < n && text.at(j) == QLatin1Char(';');
        QString decoded;
        if (name.startsWith(QLatin1Char('#')) && name.size() > 1) {
            bool ok = false;
            const uint code = (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'))
                                  ? name.mid(2).toUInt(&ok, 16)
                                  : name.mid(1).toUInt(&ok, 10);
            // 0, surrogates and codes above 0x10FFFF are no characters; such a reference stays as
            // written. "#228" and "#xE4" both give character 228.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
                decoded = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        } else if (!name.isEmpty()) {
            if (const char32_t code = namedCharacter(name))
                decoded = QString::fromUcs4(&code, 1);
        }
        if (decoded.isEmpty()) {
            out += c;
            continue;
        }
        out += decoded;
        // A reference without its semicolon is accepted. In "&amp;x" j is 4, the semicolon, and
        // the loop goes on at 5; in "&amp x" j is 4, the blank, and i becomes 3 so that the blank
        // is still copied. Decoded text is not looked at again: "&amp;lt;" gives "&lt;".
        i = terminated ? j : j - 1;
    }
    return out;
}

TFormList ParseFormList(const QString &page)
{
    TFormList list;
    int openStart = -1;
    QString openName;
    auto addForm = [&](int end) {
        list.Forms.append({int(list.Forms.size()) + 1, page.mid(openStart, end - openStart), openName});
        openStart = -1;
    };
    ScanTags(page, [&](const FormTag &tag) {
        if (tag.name == QLatin1String("title") && !tag.closing && !list.HasTitle) {
            // Only the first title counts. Without a closing tag the length -1 takes in the rest
            // of the page.
            const int close = int(page.indexOf(QLatin1String("</title"), tag.end, Qt::CaseInsensitive));
            list.HasTitle = true;
            list.Title = plainText(page.mid(tag.end, close < 0 ? -1 : close - tag.end));
        }
        if (tag.name != QLatin1String("form"))
            return true;
        // An opening tag inside an open form is ignored, as HTML has no nested forms; the first
        // closing tag then ends the outer one.
        if (!tag.closing && openStart < 0) {
            if (list.Forms.size() == kMaxForms) {
                list.TooMany = true;
                return false;
            }
            openStart = tag.start;
            openName = tag.attribute(QStringLiteral("name")).trimmed();
        } else if (tag.closing && openStart >= 0) {
            addForm(tag.end);
        }
        return true;
    });
    // A form that is never closed is counted (it may be the eleventh) but
    // not listed: its end, and so its fields, are unknown.
    return list;
}

TFormAnalysis AnalyseForm(const QString &formText, const QString &pageUrl)
{
    TFormAnalysis result;
    // Every field and option tag past the limit would end the scan, so the
    // tags after the first one beyond it are never needed. Only the tags the
    // analysis reads are kept, each with where the next tag of any kind
    // begins (an option's text ends there; -1: no tag follows).
    QList<FormTag> tags;
    QList<int> nextStarts;
    int fieldsAndOptions = 0;
    bool cut = false;
    ScanTags(formText, [&](const FormTag &tag) {
        // Has to come before the append: the tag that follows a kept one ends its text, even if it
        // is not kept itself. For an option "A" followed by a bold tag the text is just "A".
        if (!nextStarts.isEmpty() && nextStarts.last() < 0)
            nextStarts.last() = tag.start;
        static const QStringList read = {QStringLiteral("form"), QStringLiteral("input"), QStringLiteral("select"),
                                         QStringLiteral("textarea"), QStringLiteral("option")};
        if (read.contains(tag.name)) {
            tags.append(tag);
            nextStarts.append(-1);
        }
        // The counter moves only for field and option tags. The tag that exceeds the limit has
        // been kept already and ends the scan.
        cut = isFieldOrOption(tag) && ++fieldsAndOptions > kMaxFieldsAndOptions;
        return !cut;
    });
    qsizetype k = 0;
    while (k < tags.size() && !(tags.at(k).name == QLatin1String("form") && !tags.at(k).closing))
        ++k;
    if (k == tags.size())
        return result;
    const FormTag &form = tags.at(k);
    result.FormFound = true;
    int end = int(formText.size());
    for (qsizetype m = k + 1; m < tags.size(); ++m) {
        if (tags.at(m).name == QLatin1String("form") && tags.at(m).closing) {
            end = tags.at(m).start;
            break;
        }
    }
    result.AnalysedText = formText.mid(form.start, end - form.start);

    // Only the first letter is kept, "post" becoming "P". A missing or other method leaves the
    // default of TFormAnalysis.
    const QString method = form.attribute(QStringLiteral("method")).trimmed().toUpper();
    if (method.startsWith(QLatin1Char('G')) || method.startsWith(QLatin1Char('P')))
        result.Method = method.left(1);
    result.Action = form.attribute(QStringLiteral("action")).trimmed();
    result.ResolvedAction = result.Action;
    const QUrl base(pageUrl);
    // With a full page address, "add.php" on a page in the folder /dir/ becomes /dir/add.php on
    // the same host. Without one the action stays as it was written.
    if (base.isValid() && !base.isRelative()) // an empty action sends the form to its own page
        result.ResolvedAction = base.resolved(QUrl(result.Action)).toString();

    QStringList hidden;
    int entries = 0; // fields and options so far
    for (++k; k < tags.size() && tags.at(k).start < end && !result.TooManyEntries; ++k) {
        const FormTag &tag = tags.at(k);
        if (tag.closing
            || (tag.name != QLatin1String("input") && tag.name != QLatin1String("select")
                && tag.name != QLatin1String("textarea")))
            continue;
        if (result.Fields.size() == kMaxFields) {
            result.TooManyFields = true;
            break;
        }
        if (++entries > kMaxFieldsAndOptions) {
            result.TooManyEntries = true;
            break;
        }
        TFieldEntry field;
        field.Name = tag.attribute(QStringLiteral("name")).trimmed();
        field.Type = tag.attribute(QStringLiteral("type")).trimmed();
        field.MaxLength = tag.attribute(QStringLiteral("maxlength")).trimmed();
        field.Value = tag.attribute(QStringLiteral("value"));
        field.Size = tag.attribute(QStringLiteral("size")).trimmed();
        field.WholeLine = tag.attributeText.trimmed();
        field.Position = tag.start;
        // Grows in step with Fields, so the same index belongs to the same field in both.
        result.TagTexts.append(tag.attributeText);
        if (field.Type.compare(QLatin1String("radio"), Qt::CaseInsensitive) == 0)
            result.HasRadio = true;
        if (tag.name == QLatin1String("input")
            && field.Type.compare(QLatin1String("hidden"), Qt::CaseInsensitive) == 0)
            hidden.append(FormEncode(field.Name) + QLatin1Char('=') + FormEncode(field.Value));
        if (tag.name == QLatin1String("select")) {
            field.IsSelect = true;
            for (qsizetype m = k + 1; m < tags.size(); ++m) {
                const FormTag &option = tags.at(m);
                // Ends at the closing tag, and also at the next list or the end of the form when
                // the closing tag is missing.
                if (option.name == QLatin1String("select") || option.name == QLatin1String("form"))
                    break;
                if (option.name != QLatin1String("option") || option.closing)
                    continue;
                // Ends only the inner loop: the field is still added with the options read so far,
                // and then the outer loop's condition stops it.
                if (++entries > kMaxFieldsAndOptions) {
                    result.TooManyEntries = true;
                    break;
                }
                // If the scan was cut at this option, the end of its text is not known and the
                // text is taken as empty. If the page text simply has no further tag, it runs to
                // the end.
                const int textEnd = nextStarts.at(m) >= 0 ? nextStarts.at(m)
                                    : cut                  ? option.end
                                                           : int(formText.size());
                const QString text = plainText(formText.mid(option.end, textEnd - option.end));
                field.OptionTexts.append(text);
                // An option without a value sends its text, as in HTML. One with an empty value
                // keeps it empty, since the presence of the attribute decides.
                field.OptionValues.append(option.hasAttribute(QStringLiteral("value"))
                                              ? option.attribute(QStringLiteral("value")).trimmed()
                                              : text);
            }
        }
        result.Fields.append(field);
    }
    result.HiddenParameters = hidden.join(QLatin1Char('&'));
    // Field and option tags beyond the limit, also options outside a list.
    result.TooManyEntries = result.TooManyEntries || (cut && !result.TooManyFields);
    return result;
}

int GuessFieldNumber(const QString &rawName)
{
    const QString name = rawName.trimmed().toUpper();
    if (name.isEmpty())
        return 0;
    struct Rule {
        // True asks for the whole name, false for a part of it. "NAME" has to match whole because
        // it is part of many other names: "USERNAME" gets 0.
        bool whole;
        const char *text;
        int number;
    };
    static const Rule rules[] = {
        {true, "NAME", 28},         {true, "ANREDE", 10},       {true, "GREETING", 10},    {true, "LNAME", 9},
        {false, "URL", 2},          {false, "MOBIL", 23},       {false, "FNAME", 8},       {false, "TITEL", 1},
        {false, "TITLE", 1},        {false, "CATEGORY", 7},     {false, "RUBRIK", 7},      {false, "EMAIL", 13},
        {false, "MAIL", 13},        {false, "DESCRIPTION", 4},  {false, "BESCHREIBUNG", 4}, {false, "DESC", 4},
        {false, "ADDRESS", 18},     {false, "STREET", 18},      {false, "STRASSE", 18},    {false, "CITY", 20},
        {false, "ORT", 20},         {false, "STADT", 20},       {false, "STATE", 16},      {false, "PLZ", 19},
        {false, "ZIP", 19},         {false, "POSTCODE", 19},    {false, "ZIPCODE", 19},    {false, "COUNTRY", 17},
        {false, "LAND", 17},        {false, "PHONE", 21},       {false, "TELEFON", 21},    {true, "TEL", 21},
        {false, "FAX", 22},         {false, "KEY", 3},          {false, "COMPANY", 12},    {false, "FIRMA", 12},
        {false, "LANGUAGE", 5},     {false, "SPRACHE", 5},
    };
    int number = 0;
    // There is no break at a match: the last rule that fits wins, so the table's order is its
    // precedence. "URL_TITLE" first gets 2 from "URL" and ends with 1 from "TITLE".
    for (const Rule &rule : rules) {
        const QLatin1String text(rule.text);
        if (rule.whole ? name == text : name.contains(text))
            number = rule.number;
    }
    // Runs after the rules and so overrides the plain "KEY". Counting upwards matters: "KEY12"
    // first fits "KEY1" and gets 31, then fits "KEY12" and ends with 42.
    for (int n = 1; n <= 15; ++n) {
        if (name.contains(QStringLiteral("KEY%1").arg(n)) || name.contains(QStringLiteral("KEY_%1").arg(n)))
            number = 30 + n;
    }
    return number;
}

void GuessFields(QList<TFieldEntry> &fields)
{
    for (TFieldEntry &field : fields) {
        // A number that is already set stays, so calling this again keeps earlier choices.
        if (field.FieldNo == 0 && !field.Name.trimmed().isEmpty())
            field.FieldNo = GuessFieldNumber(field.Name);
    }
}

QString FieldNameInEngine(const TFieldEntry &field)
{
    // The separator stays even without a maximum length: "email" alone gives "email;".
    return field.Name.trimmed() + QLatin1Char(';') + field.MaxLength.trimmed();
}

QList<FieldRow> MappedFieldRows(const QList<TFieldEntry> &fields)
{
    QList<FieldRow> rows;
    for (const TFieldEntry &field : fields) {
        // Fields without a number or a name get no row. The two zeros are the row and service ids,
        // which ReplaceFields does not read; it takes the service from its own argument.
        if (field.FieldNo != 0 && !field.Name.trimmed().isEmpty())
            rows.append({0, 0, field.FieldNo, FieldNameInEngine(field)});
    }
    return rows;
}

const QStringList &FieldNumberLabels()
{
    // The position in the list is the field number that GuessFieldNumber returns: 0 for none, 13
    // for "E-Mail". An entry put in between would give the numbers after it another meaning.
    static const QStringList labels = [] {
        QStringList l = {
            QStringLiteral("<LEER>"), QStringLiteral("Titel der Site"), QStringLiteral("URL der Site"),
            QStringLiteral("Keywords-Memo"), QStringLiteral("Beschreibung lang"), QStringLiteral("Sprache"),
            QStringLiteral("Web-Typ"), QStringLiteral("Kategorie"), QStringLiteral("Vorname"),
            QStringLiteral("Nachname"), QStringLiteral("Anrede"), QStringLiteral("Titel der Person"),
            QStringLiteral("Firma"), QStringLiteral("E-Mail"), QStringLiteral("Passwort"),
            QStringLiteral("E-Mail Webmaster"), QStringLiteral("State"), QStringLiteral("Land"),
            QStringLiteral("Adresse"), QStringLiteral("PLZ"), QStringLiteral("Ort"), QStringLiteral("Telefon"),
            QStringLiteral("Fax"), QStringLiteral("Mobil-Tel"), QStringLiteral("Gebührenfreies Tel"),
            QStringLiteral("Produkte"), QStringLiteral("Alter"), QStringLiteral("Geschlecht"),
            QStringLiteral("Vorname + Nachname"), QStringLiteral("E-Mail WebMaster"),
            QStringLiteral("Name+ Vorname WebMaster"),
        };
        // The entries above fill 0 to 30, so Key1 lands at 31 and Key15 at 45, matching 30 + n in
        // GuessFieldNumber.
        for (int n = 1; n <= 15; ++n)
            l << QStringLiteral("Key%1").arg(n);
        l << QStringLiteral("Description short") << QStringLiteral(" ") << QStringLiteral(" ");
        return l;
    }();
    return labels;
}

} // namespace vt::editor
