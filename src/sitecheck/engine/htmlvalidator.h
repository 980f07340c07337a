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
    // A message template with "%1" row, "%2" column and one or two parts
    // after them, split once per validation into literal and filled pieces.
    struct TTemplate {
        struct TPart {
            QString Text;
            int Slot = 0; // 0: literal Text; else the number of the place
        };
        QString Source;
        std::vector<TPart> Parts;
        // Whether Parts may be filled for one or for two parts; otherwise the
        // text is filled by replace() and arg() as written.
        bool OneFast = false, TwoFast = false;
        void Prepare(const QString &Text);
    };
    void Add(uint8_t Kind, bool IsError, int32_t Row, int32_t Col, const TTemplate &Template, const QString &A,
             const QString &B = QString());

    THTMLParser FParser;
    StringTable FStrings;
    std::vector<THTMLMessage> *FOut = nullptr;
    QString FName;
    QString FLabel;
    std::string FUpper;
    TTemplate FError, FWarning, FError2, FWarning2;
    QString FUnknownTag, FUnknownAttribute, FPositioning;
};

// The counts and the details of the validator's report section; a list that
// is empty or starts with the "no errors" line counts nothing.
struct TValidatorReportData {
    int Errors = 0;
    int Warnings = 0;
    QString Details; // HTML, every outside value escaped
};
TValidatorReportData ValidatorReportData(const std::vector<THTMLMessage> &Messages, const QString &NoErrorText,
                                         const QString &UrlTemplate);

} // namespace vt
