#include "sitecheck/engine/htmlvalidator.h"

#include "sitecheck/engine/htmltext.h"
#include "sitecheck/engine/reporter.h"

#include <algorithm>
#include <charconv>

namespace vt {

namespace {

void UpperInto(std::string_view s, std::string &out)
{
    out.assign(s);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

QString FromBytes(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

THTMLValidator::THTMLValidator()
    : FStrings(QStringLiteral("validator"))
{
    // Only the reported tags and their open parents are looked at.
    FParser.BuildTree = false;
    FParser.OnHTMLTag = [this](THTMLParser &, TTagNode *node) { CheckTag(*node); };
    FParser.OnError = [this](THTMLParser &, TErrorType type, const std::string &text, int32_t row, int32_t col) {
        if (type == TErrorType::NoMatchingStart) {
            if (Options.EndTags)
                Add(mkEndTag, true, row, col, FError, FromBytes(text));
        } else if (Options.Braces) {
            Add(mkBraces, false, row, col, FWarning, FromBytes(text));
        }
    };
}

QString THTMLValidator::DocumentLabel(const QString &Name)
{
    const QString decoded = QString::fromStdString(DecodeURL(Name.toStdString()));
    if (decoded.startsWith(u"http://", Qt::CaseInsensitive) || decoded.startsWith(u"https://", Qt::CaseInsensitive))
        return decoded;
    qsizetype cut = -1;
    for (QChar c : {QChar('\\'), QChar(':'), QChar('/')})
        cut = std::max(cut, decoded.lastIndexOf(c));
    return decoded.mid(cut + 1);
}

QString THTMLValidator::MessageTip(int Kind) const
{
    return Kind >= 1 && Kind <= 5 ? FStrings.text(QStringLiteral("MessageTip%1").arg(Kind)) : QString();
}

void THTMLValidator::Validate(std::string_view Html, const QString &DocumentName, std::vector<THTMLMessage> &Messages)
{
    if (FParser.Busy())
        return;
    // The texts follow the language in force when a validation starts.
    FError.Prepare(FStrings.text(QStringLiteral("IDS_4")));
    FWarning.Prepare(FStrings.text(QStringLiteral("IDS_5")));
    FError2.Prepare(FStrings.text(QStringLiteral("IDS_6")));
    FWarning2.Prepare(FStrings.text(QStringLiteral("IDS_9")));
    FUnknownTag = FStrings.text(QStringLiteral("IDS_7"));
    FUnknownAttribute = FStrings.text(QStringLiteral("IDS_8"));
    FPositioning = FStrings.text(QStringLiteral("IDS_10"));
    FName = DocumentName;
    FLabel = DocumentLabel(DocumentName);
    FOut = &Messages;
    FParser.Parse(Html);
    FParser.ClearTree();
    FOut = nullptr;
}

void THTMLValidator::CheckTag(const TTagNode &Node)
{
    if (!Model)
        return;
    // The model's index folds case itself: names are upper-cased only for a
    // message.
    const TValidationModel::TElementFacts *facts = Model->Facts(Node.Name);
    if (!facts) {
        if (Options.TagName)
            Add(mkUnknownTag, true, Node.Line, Node.Col, FError2, FUnknownTag, FromBytes(Node.Name));
        return;
    }
    if (Options.Attribs) {
        for (const std::string &entry : Node.Attributes) {
            const std::string_view name = std::string_view(entry).substr(0, entry.find('='));
            if (!facts->Attributes.count(name)) {
                UpperInto(name, FUpper);
                Add(mkUnknownAttribute, true, Node.Line, Node.Col, FError2, FUnknownAttribute, FromBytes(FUpper));
            }
        }
    }
    if (Options.Dispos && !PositionAllowed(Node))
        Add(mkPositioning, false, Node.Line, Node.Col, FWarning2, FPositioning, FromBytes(Node.Name));
}

bool THTMLValidator::PositionAllowed(const TTagNode &Node) const
{
    // Top-level elements, and children of an element the model does not
    // know, are not judged.
    const THierarchyNode *parent = Node.Parent();
    if (!parent || parent->Name.empty() || !Model->Facts(parent->Name))
        return true;
    // The parser closes fewer elements than the DTD lets a page leave open:
    // an element whose end tag may be left out ends where a child it cannot
    // hold begins ("<DT>a<DD>", "<TH>a<TD>"), so the child may stand in an
    // ancestor reached through such elements. An inclusion of any open
    // ancestor allows it too.
    bool closable = true;
    for (const THierarchyNode *a = parent; a && !a->Name.empty(); a = a->Parent()) {
        const TValidationModel::TElementFacts *facts = Model->Facts(a->Name);
        if (!facts) {
            if (closable)
                return true;
            continue;
        }
        if ((closable && (facts->AnyContent || facts->Content.count(Node.Name))) || facts->Inclusions.count(Node.Name))
            return true;
        closable = closable && facts->EndOmissible;
    }
    return false;
}

void TMessageTemplate::Prepare(const QString &Text)
{
    FSource = Text;
    FParts.clear();
    FOneFast = FTwoFast = false;
    // The plain form: every "%" opens one of %1 (row), %2 (column), %3 (first
    // part) or %4 (second part), and no digit follows. Filling the pieces
    // then gives what the replacements and arg() give.
    bool seen[5] = {};
    qsizetype literal = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] != QLatin1Char('%'))
            continue;
        const int slot = i + 1 < Text.size() ? Text[i + 1].digitValue() : -1;
        if (slot < 1 || slot > 4 || (i + 2 < Text.size() && Text[i + 2].isDigit()))
            return;
        if (i > literal)
            FParts.push_back({Text.mid(literal, i - literal), 0});
        FParts.push_back({QString(), slot});
        seen[slot] = true;
        literal = i + 2;
        ++i;
    }
    if (literal < Text.size())
        FParts.push_back({Text.mid(literal), 0});
    // arg() with one part fills the lowest place left (%3) and leaves %4;
    // with two it needs both places.
    FOneFast = seen[3];
    FTwoFast = seen[3] && seen[4];
}

QString TMessageTemplate::Fill(const QString &Prefix, int32_t Row, int32_t Col, const QString &A,
                               const QString &B) const
{
    const bool onePart = B.isNull();
    if (onePart ? FOneFast : FTwoFast) {
        // Numbers as ASCII digits, written straight into the text.
        char digits[2][16];
        const std::string_view numbers[2] = {
            {digits[0], size_t(std::to_chars(digits[0], digits[0] + 16, Row).ptr - digits[0])},
            {digits[1], size_t(std::to_chars(digits[1], digits[1] + 16, Col).ptr - digits[1])},
        };
        static const QString kPlace4 = QStringLiteral("%4");
        const QString *parts[5] = {nullptr, nullptr, nullptr, &A, onePart ? &kPlace4 : &B};
        qsizetype size = Prefix.size();
        for (const TPart &p : FParts)
            size += p.Slot == 0 ? p.Text.size() : p.Slot <= 2 ? qsizetype(numbers[p.Slot - 1].size()) : parts[p.Slot]->size();
        QString text(size, Qt::Uninitialized);
        QChar *out = text.data();
        auto put = [&out](const QString &s) { out = std::copy(s.constBegin(), s.constEnd(), out); };
        put(Prefix);
        for (const TPart &p : FParts) {
            if (p.Slot == 0) {
                put(p.Text);
            } else if (p.Slot <= 2) {
                for (const char c : numbers[p.Slot - 1])
                    *out++ = QLatin1Char(c);
            } else {
                put(*parts[p.Slot]);
            }
        }
        return text;
    }
    QString text = FSource;
    text.replace(QLatin1String("%1"), QString::number(Row)).replace(QLatin1String("%2"), QString::number(Col));
    // The message parts come from the page: filled last, in one pass.
    return Prefix + (onePart ? text.arg(A) : text.arg(A, B));
}

void THTMLValidator::Add(uint8_t Kind, bool IsError, int32_t Row, int32_t Col, const TMessageTemplate &Template,
                         const QString &A, const QString &B)
{
    THTMLMessage m;
    m.Line = Row - 1; // the parser counts rows from 2
    m.Col = Col;
    m.IsError = IsError;
    m.Kind = Kind;
    m.FileName = FName;
    m.Text = Template.Fill(FLabel, m.Line, Col, A, B);
    FOut->push_back(std::move(m));
}

TValidatorReportData ValidatorReportData(const std::vector<THTMLMessage> &Messages, const QString &NoErrorText,
                                         const QString &UrlTemplate, bool LocalSite)
{
    TValidatorReportData data;
    if (Messages.empty() || Messages.front().Text == NoErrorText) {
        data.Details = QStringLiteral("<p>") + HtmlEscape(NoErrorText) + QStringLiteral(".</p>");
        return data;
    }
    QString details;
    const QString *previous = nullptr;
    for (const THTMLMessage &m : Messages) {
        (m.IsError ? data.Errors : data.Warnings)++;
        if (!previous || *previous != m.FileName) {
            if (previous)
                details += QStringLiteral("</p>\n");
            // One pass: a name may hold "%2F" and the like, which must not be filled again.
            details += UrlTemplate.arg(HtmlEscape(SafeHref(m.FileName, LocalSite)), HtmlEscape(m.FileName)) + QLatin1Char('\n');
            previous = &m.FileName;
        }
        const qsizetype bracket = m.Text.indexOf(QLatin1Char('['));
        details += HtmlEscape(bracket >= 0 ? m.Text.mid(bracket) : m.Text) + QStringLiteral("<br>\n");
    }
    details += QStringLiteral("</p>\n");
    data.Details = details;
    return data;
}

} // namespace vt
