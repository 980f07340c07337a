#include "editor/engine/formanalysis.h"

#include "submission/engine/formencoding.h"

#include <QHash>

#include <functional>
#include <QUrl>

namespace vt::editor {

namespace {

struct Tag {
    QString name; // lower case
    bool closing = false;
    int start = 0; // at "<"
    int end = 0;   // after ">"
    QList<QPair<QString, QString>> attributes; // names lower case, values decoded
    QString attributeText;

    QString attribute(const QString &key) const
    {
        for (const auto &a : attributes) {
            if (a.first == key)
                return a.second;
        }
        return {};
    }
    bool hasAttribute(const QString &key) const
    {
        for (const auto &a : attributes) {
            if (a.first == key)
                return true;
        }
        return false;
    }
};

bool isNameChar(QChar c)
{
    return !c.isSpace() && c != QLatin1Char('>') && c != QLatin1Char('/') && c != QLatin1Char('=');
}

// Reads the tag that begins with "<" at lt; false when the text there is no
// tag (as a browser reads it) or the tag does not end.
bool readTag(const QString &t, int lt, Tag &tag)
{
    const int n = int(t.size());
    int i = lt + 1;
    tag = Tag();
    tag.start = lt;
    if (i < n && t.at(i) == QLatin1Char('/')) {
        tag.closing = true;
        ++i;
    }
    if (i >= n || !t.at(i).isLetter())
        return false;
    const int nameStart = i;
    while (i < n && isNameChar(t.at(i)))
        ++i;
    tag.name = t.mid(nameStart, i - nameStart).toLower();
    const int attributesStart = i;
    while (i < n) {
        while (i < n && (t.at(i).isSpace() || t.at(i) == QLatin1Char('/')))
            ++i;
        if (i >= n)
            return false;
        if (t.at(i) == QLatin1Char('>')) {
            tag.attributeText = t.mid(attributesStart, i - attributesStart);
            tag.end = i + 1;
            return true;
        }
        const int keyStart = i;
        ++i; // a name may begin with "="
        while (i < n && isNameChar(t.at(i)))
            ++i;
        const QString key = t.mid(keyStart, i - keyStart).toLower();
        int j = i;
        while (j < n && t.at(j).isSpace())
            ++j;
        QString value;
        if (j < n && t.at(j) == QLatin1Char('=')) {
            ++j;
            while (j < n && t.at(j).isSpace())
                ++j;
            if (j < n && (t.at(j) == QLatin1Char('"') || t.at(j) == QLatin1Char('\''))) {
                const QChar quote = t.at(j);
                const int close = int(t.indexOf(quote, j + 1));
                if (close < 0)
                    return false;
                value = t.mid(j + 1, close - j - 1);
                i = close + 1;
            } else {
                const int valueStart = j;
                while (j < n && !t.at(j).isSpace() && t.at(j) != QLatin1Char('>'))
                    ++j;
                value = t.mid(valueStart, j - valueStart);
                i = j;
            }
        }
        bool known = false;
        for (const auto &a : tag.attributes)
            known = known || a.first == key;
        if (!known) // a browser keeps the first of repeated attributes
            tag.attributes.append({key, DecodeHtmlText(value)});
    }
    return false;
}

// Hands the tags of a text in order to visit, as a browser tokenises it:
// comments, declarations and the contents of script, style, textarea and
// title are skipped (the raw-text element's own start and end tags are kept).
// Stops when visit returns false.
void scanTags(const QString &t, const std::function<bool(const Tag &)> &visit)
{
    const int n = int(t.size());
    int i = 0;
    while (i < n) {
        const int lt = int(t.indexOf(QLatin1Char('<'), i));
        if (lt < 0)
            break;
        if (t.mid(lt, 4) == QLatin1String("<!--")) {
            const int close = int(t.indexOf(QLatin1String("-->"), lt + 4));
            i = close < 0 ? n : close + 3;
            continue;
        }
        if (lt + 1 < n && (t.at(lt + 1) == QLatin1Char('!') || t.at(lt + 1) == QLatin1Char('?'))) {
            const int close = int(t.indexOf(QLatin1Char('>'), lt));
            i = close < 0 ? n : close + 1;
            continue;
        }
        Tag tag;
        if (!readTag(t, lt, tag)) {
            i = lt + 1;
            continue;
        }
        if (!visit(tag))
            return;
        i = tag.end;
        static const QStringList rawText = {QStringLiteral("script"), QStringLiteral("style"),
                                            QStringLiteral("textarea"), QStringLiteral("title")};
        if (!tag.closing && rawText.contains(tag.name)) {
            const int close = int(t.indexOf(QStringLiteral("</") + tag.name, i, Qt::CaseInsensitive));
            if (close < 0)
                return;
            i = close;
        }
    }
}

bool isFieldOrOption(const Tag &tag)
{
    return !tag.closing
           && (tag.name == QLatin1String("input") || tag.name == QLatin1String("select")
               || tag.name == QLatin1String("textarea") || tag.name == QLatin1String("option"));
}

// Named character references: the Latin-1 range and the few others pages use.
char32_t namedCharacter(const QString &name)
{
    static const QHash<QString, char32_t> names = [] {
        QHash<QString, char32_t> h = {
            {QStringLiteral("amp"), 38},    {QStringLiteral("lt"), 60},      {QStringLiteral("gt"), 62},
            {QStringLiteral("quot"), 34},   {QStringLiteral("apos"), 39},    {QStringLiteral("euro"), 0x20AC},
            {QStringLiteral("ndash"), 0x2013}, {QStringLiteral("mdash"), 0x2014}, {QStringLiteral("hellip"), 0x2026},
            {QStringLiteral("trade"), 0x2122}, {QStringLiteral("bull"), 0x2022}, {QStringLiteral("lsquo"), 0x2018},
            {QStringLiteral("rsquo"), 0x2019}, {QStringLiteral("ldquo"), 0x201C}, {QStringLiteral("rdquo"), 0x201D},
        };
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
    scanTags(page, [&](const Tag &tag) {
        if (tag.name == QLatin1String("title") && !tag.closing && !list.HasTitle) {
            const int close = int(page.indexOf(QLatin1String("</title"), tag.end, Qt::CaseInsensitive));
            list.HasTitle = true;
            list.Title = plainText(page.mid(tag.end, close < 0 ? -1 : close - tag.end));
        }
        if (tag.name != QLatin1String("form"))
            return true;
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
    // tags after the first one beyond it are never needed.
    QList<Tag> tags;
    int fieldsAndOptions = 0;
    bool cut = false;
    scanTags(formText, [&](const Tag &tag) {
        tags.append(tag);
        cut = isFieldOrOption(tag) && ++fieldsAndOptions > kMaxFieldsAndOptions;
        return !cut;
    });
    qsizetype k = 0;
    while (k < tags.size() && !(tags.at(k).name == QLatin1String("form") && !tags.at(k).closing))
        ++k;
    if (k == tags.size())
        return result;
    const Tag &form = tags.at(k);
    result.FormFound = true;
    int end = int(formText.size());
    for (qsizetype m = k + 1; m < tags.size(); ++m) {
        if (tags.at(m).name == QLatin1String("form") && tags.at(m).closing) {
            end = tags.at(m).start;
            break;
        }
    }
    result.AnalysedText = formText.mid(form.start, end - form.start);

    const QString method = form.attribute(QStringLiteral("method")).trimmed().toUpper();
    if (method.startsWith(QLatin1Char('G')) || method.startsWith(QLatin1Char('P')))
        result.Method = method.left(1);
    result.Action = form.attribute(QStringLiteral("action")).trimmed();
    result.ResolvedAction = result.Action;
    const QUrl base(pageUrl);
    if (base.isValid() && !base.isRelative()) // an empty action sends the form to its own page
        result.ResolvedAction = base.resolved(QUrl(result.Action)).toString();

    QStringList hidden;
    int entries = 0; // fields and options so far
    for (++k; k < tags.size() && tags.at(k).start < end && !result.TooManyEntries; ++k) {
        const Tag &tag = tags.at(k);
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
        result.TagTexts.append(tag.attributeText);
        if (field.Type.compare(QLatin1String("radio"), Qt::CaseInsensitive) == 0)
            result.HasRadio = true;
        if (tag.name == QLatin1String("input")
            && field.Type.compare(QLatin1String("hidden"), Qt::CaseInsensitive) == 0)
            hidden.append(FormEncode(field.Name) + QLatin1Char('=') + FormEncode(field.Value));
        if (tag.name == QLatin1String("select")) {
            field.IsSelect = true;
            for (qsizetype m = k + 1; m < tags.size(); ++m) {
                const Tag &option = tags.at(m);
                if (option.name == QLatin1String("select") || option.name == QLatin1String("form"))
                    break;
                if (option.name != QLatin1String("option") || option.closing)
                    continue;
                if (++entries > kMaxFieldsAndOptions) {
                    result.TooManyEntries = true;
                    break;
                }
                const int textEnd = m + 1 < tags.size() ? tags.at(m + 1).start
                                    : cut                ? option.end
                                                         : int(formText.size());
                const QString text = plainText(formText.mid(option.end, textEnd - option.end));
                field.OptionTexts.append(text);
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
    for (const Rule &rule : rules) {
        const QLatin1String text(rule.text);
        if (rule.whole ? name == text : name.contains(text))
            number = rule.number;
    }
    for (int n = 1; n <= 15; ++n) {
        if (name.contains(QStringLiteral("KEY%1").arg(n)) || name.contains(QStringLiteral("KEY_%1").arg(n)))
            number = 30 + n;
    }
    return number;
}

void GuessFields(QList<TFieldEntry> &fields)
{
    for (TFieldEntry &field : fields) {
        if (field.FieldNo == 0 && !field.Name.trimmed().isEmpty())
            field.FieldNo = GuessFieldNumber(field.Name);
    }
}

QString FieldNameInEngine(const TFieldEntry &field)
{
    return field.Name.trimmed() + QLatin1Char(';') + field.MaxLength.trimmed();
}

QList<FieldRow> MappedFieldRows(const QList<TFieldEntry> &fields)
{
    QList<FieldRow> rows;
    for (const TFieldEntry &field : fields) {
        if (field.FieldNo != 0 && !field.Name.trimmed().isEmpty())
            rows.append({0, 0, field.FieldNo, FieldNameInEngine(field)});
    }
    return rows;
}

const QStringList &FieldNumberLabels()
{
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
        for (int n = 1; n <= 15; ++n)
            l << QStringLiteral("Key%1").arg(n);
        l << QStringLiteral("Description short") << QStringLiteral(" ") << QStringLiteral(" ");
        return l;
    }();
    return labels;
}

} // namespace vt::editor
