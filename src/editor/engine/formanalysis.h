#pragma once

#include "data/servicedatabase.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vt::editor {

// Limits of one analysis; beyond them the analysis stops with a message.
inline constexpr int kMaxForms = 10;
inline constexpr int kMaxFields = 150;
// Fields and SELECT options of one form together; a page with more is taken
// for a hostile one rather than a submission form.
inline constexpr int kMaxFieldsAndOptions = 1850;

// One form of a page, as a browser sees it: forms inside comments, scripts,
// styles and text areas do not count, and a form tag inside an open form is
// ignored. A form without its end tag is not listed.
struct TFormEntry {
    int Number = 0; // 1-based position among the page's forms
    QString Text;   // from its start tag to its end tag included
    QString Name;   // its NAME attribute, entity-decoded
};

struct TFormList {
    bool HasTitle = false;
    QString Title;
    QList<TFormEntry> Forms;
    bool TooMany = false; // more than kMaxForms: the first ones are listed
};

TFormList ParseFormList(const QString &page);

// One field (INPUT, SELECT or TEXTAREA) of a form. Values are kept whole.
struct TFieldEntry {
    int FieldNo = 0; // website-detail number 0..48 (0 = not mapped)
    QString Name;
    QString Type;
    QString MaxLength;
    QString Value;
    QString Size;
    QString WholeLine; // the tag's attribute text, trimmed
    int Position = 0;  // of the tag in the form's text
    bool IsSelect = false;
    QStringList OptionTexts; // SELECT only, in order
    QStringList OptionValues;
};

struct TFormAnalysis {
    bool FormFound = false;
    QString AnalysedText;     // from the form's start tag to its end tag
    QString Method;           // "G", "P" or "" (not found)
    QString Action;           // as written, entity-decoded
    QString ResolvedAction;   // resolved against the page's address (Action when there is none)
    QString HiddenParameters; // name=value of every hidden field, form-encoded, joined by "&"
    QList<TFieldEntry> Fields;
    QStringList TagTexts;
    bool HasRadio = false;
    bool TooManyFields = false; // more than kMaxFields: the first ones are kept
    bool TooManyEntries = false; // fields and options past kMaxFieldsAndOptions: the scan ended there
};

// Reads the form's method, action, hidden fields and fields. pageUrl (may be
// empty) is the address the page came from.
TFormAnalysis AnalyseForm(const QString &formText, const QString &pageUrl);

// The website-detail number a field name suggests (0 = none).
int GuessFieldNumber(const QString &name);
// Guesses every unmapped field that has a name; mapped ones stay.
void GuessFields(QList<TFieldEntry> &fields);

// What dbd stores for a field: its name, ";" and its maximum length.
QString FieldNameInEngine(const TFieldEntry &field);
// The rows of the mapped fields (number other than 0, name not blank), in order.
QList<FieldRow> MappedFieldRows(const QList<TFieldEntry> &fields);

// The labels of the website-detail numbers 0..48 ("<LEER>", "Titel der Site", ...).
const QStringList &FieldNumberLabels();

// Character references (named and numeric) replaced; unknown ones stay.
QString DecodeHtmlText(const QString &text);

} // namespace vt::editor
