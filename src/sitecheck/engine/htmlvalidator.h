#pragma once

// The HTML validator's checks, free of widgets: a page is parsed once and
// every tag the parser reports is checked against a TValidationModel.

#include "common/stringtable.h"
#include "sitecheck/engine/htmlparser.h"
#include "sitecheck/engine/validationmodel.h"

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace vt {

// Kinds of messages, as the message tips are indexed.
enum : uint8_t {
    mkNoErrors = 0,
    mkEndTag = 1,
    mkUnknownTag = 2,
    mkBraces = 3,
    mkUnknownAttribute = 4,
    mkPositioning = 5,
};

struct THTMLMessage {
    QString Text;     // the row of the message list
    int32_t Line = 0; // from 1
    int32_t Col = 0;  // from 1, in bytes of the page
    bool IsError = false;
    QString FileName; // the document as it was named when validated
    uint8_t Kind = mkNoErrors;
};

// A message template: "%1" the row, "%2" the column, then one or two parts.
// Filled as replacing %1 and %2 and then QString::arg(A), or arg(A, B) when
// B is not null, would fill it, but in one pass over pieces split once: a
// page may have hundreds of thousands of messages.
class TMessageTemplate
{
public:
    void Prepare(const QString &Text);
    QString Fill(const QString &Prefix, int32_t Row, int32_t Col, const QString &A, const QString &B = QString()) const;

private:
    struct TPart {
        QString Text;
        int Slot = 0; // 0: literal Text; else the number of the place
    };
    QString FSource;
    std::vector<TPart> FParts;
    // Whether the pieces serve one part or two; otherwise the text is filled
    // by replace() and arg() as written.
    bool FOneFast = false, FTwoFast = false;
};

class THTMLValidator
{
public:
    THTMLValidator();

    const TValidationModel *Model = nullptr; // not owned
    TValidatorOptions Options;

    // Appends the messages of Html, in the order the parser raises them.
    void Validate(std::string_view Html, const QString &DocumentName, std::vector<THTMLMessage> &Messages);

    // How a document is named in front of its messages: an http(s) name whole,
    // any other only its last component; both URL-decoded.
    static QString DocumentLabel(const QString &Name);
    // The tip shown beside a message of that kind.
    QString MessageTip(int Kind) const;
    const StringTable &Strings() const { return FStrings; }

private:
    void CheckTag(const TTagNode &Node);
    // Whether the DTD allows Node where the parser put it.
    bool PositionAllowed(const TTagNode &Node) const;
    void Add(uint8_t Kind, bool IsError, int32_t Row, int32_t Col, const TMessageTemplate &Template, const QString &A,
             const QString &B = QString());

    THTMLParser FParser;
    StringTable FStrings;
    std::vector<THTMLMessage> *FOut = nullptr;
    QString FName;
    QString FLabel;
    std::string FUpper;
    TMessageTemplate FError, FWarning, FError2, FWarning2;
    QString FUnknownTag, FUnknownAttribute, FPositioning;
};

// The counts and the details of the validator's report section; a list that
// is empty or starts with the "no errors" line counts nothing. The pages of a
// local site link to their files.
struct TValidatorReportData {
    int Errors = 0;
    int Warnings = 0;
    QString Details; // HTML, every outside value escaped
};
TValidatorReportData ValidatorReportData(const std::vector<THTMLMessage> &Messages, const QString &NoErrorText,
                                         const QString &UrlTemplate, bool LocalSite = false);

} // namespace vt
