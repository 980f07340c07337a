#include "sitecheck/engine/htmlvalidator.h"

#include "sitecheck/engine/htmltext.h"
#include "sitecheck/engine/reporter.h"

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
    FParser.OnHTMLTag = [this](THTMLParser &, TTagNode *node) { CheckTag(*node); };
    FParser.OnError = [this](THTMLParser &, TErrorType type, const std::string &text, int32_t row, int32_t col) {
        if (type == TErrorType::NoMatchingStart) {
            if (Options.EndTags)
                Add(mkEndTag, true, row, col, FErrorTemplate, FromBytes(text));
        } else if (Options.Braces) {
            Add(mkBraces, false, row, col, FWarningTemplate, FromBytes(text));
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
    FErrorTemplate = FStrings.text(QStringLiteral("IDS_4"));
    FWarningTemplate = FStrings.text(QStringLiteral("IDS_5"));
    FError2Template = FStrings.text(QStringLiteral("IDS_6"));
    FWarning2Template = FStrings.text(QStringLiteral("IDS_9"));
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
    UpperInto(Node.Name, FUpper);
    const TValidationModel::TElementFacts *facts = Model->Facts(FUpper);
    if (!facts) {
        if (Options.TagName)
            Add(mkUnknownTag, true, Node.Line, Node.Col, FError2Template, FUnknownTag, FromBytes(Node.Name));
        return;
    }
    if (Options.Attribs) {
        for (const std::string &entry : Node.Attributes) {
            UpperInto(std::string_view(entry).substr(0, entry.find('=')), FUpper);
            if (!facts->Attributes.count(FUpper))
                Add(mkUnknownAttribute, true, Node.Line, Node.Col, FError2Template, FUnknownAttribute,
                    FromBytes(FUpper));
        }
    }
    if (Options.Dispos && Node.Parent()) {
        UpperInto(Node.Parent()->Name, FUpper);
        const TValidationModel::TElementFacts *parent = FUpper.empty() ? nullptr : Model->Facts(FUpper);
        if (parent && !parent->AnyContent) {
            UpperInto(Node.Name, FUpper);
            if (!parent->Content.count(FUpper))
                Add(mkPositioning, false, Node.Line, Node.Col, FWarning2Template, FPositioning, FromBytes(Node.Name));
        }
    }
}

void THTMLValidator::Add(uint8_t Kind, bool IsError, int32_t Row, int32_t Col, const QString &Template,
                         const QString &A, const QString &B)
{
    THTMLMessage m;
    m.Line = Row - 1; // the parser counts rows from 2
    m.Col = Col;
    m.IsError = IsError;
    m.Kind = Kind;
    m.FileName = FName;
    QString text = Template;
    text.replace(QLatin1String("%1"), QString::number(m.Line)).replace(QLatin1String("%2"), QString::number(Col));
    // The message parts come from the page: filled last, in one pass.
    m.Text = FLabel + (B.isNull() ? text.arg(A) : text.arg(A, B));
    FOut->push_back(std::move(m));
}

TValidatorReportData ValidatorReportData(const std::vector<THTMLMessage> &Messages, const QString &NoErrorText,
                                         const QString &UrlTemplate)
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
            const QString href = HtmlEscape(SafeHref(m.FileName));
            QString open = UrlTemplate;
            open.replace(QLatin1String("%1"), href);
            details += open.arg(HtmlEscape(m.FileName)) + QLatin1Char('\n');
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
