#pragma once

#include "data/projectdata.h"
#include "data/servicedatabase.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace vt {

class TProjektDetails;

// What the Submission Assistant knows of each service in its list; the
// values are those of the node pictures.
enum class AssistantNodeState { Open = 0, Submitted = 1, Missing = 4, Failed = 17 };

// One form field of the service's page and the value it takes.
struct AssistantField {
    QString name;
    QString value;
    bool operator==(const AssistantField &) const = default;
};
using AssistantFieldList = QList<AssistantField>;

// The value of a website-detail field in the numbering of the form-field
// rows, as it goes into the page: raw, the URL as entered, and field 7 (the
// service's category) empty, since the user picks that in the page.
QString AssistantFieldValue(int fieldNo, const TProjektDetails &details);

// The lines of a service's form fields, in row order: the field's name (the
// text of FeldNameInEngine before the first ";") and its value. Two rows
// with the same name both carry the value of the first; rows without a name
// are left out.
AssistantFieldList BuildFieldList(const QList<FieldRow> &rows, const TProjektDetails &details);

// How the page script finds the service's form: FormNumber as text, empty
// when the service has none (and then no form is taken).
QString FormIdentifier(const std::optional<int> &formNumber);

// Page addresses as the assistant compares them: scheme and host in lower
// case, the default port and the fragment dropped, an empty path as "/".
// Text that is no URL is compared as it stands (trimmed).
QString NormalizePageAddress(const QString &address);
bool SamePage(const QString &a, const QString &b);

// The one script the assistant runs in the page (in the application world,
// so the page's own scripts cannot reach it): a function of one argument
// object. Its actions:
//   {"action":"fill","form":id,"fields":[{"name":..,"value":..},..]}
//       -> {"forms":n,"filled":k}: the first k fields were found and set
//          (k < number of fields: field k was not found and the rest untried)
//   {"action":"submit","form":id} -> {"forms":n,"submitted":true|false}
//   {"action":"insert","x":..,"y":..,"value":..} -> {"inserted":true|false}:
//       the value is added to the text field at that point of the view.
// It uses the prototypes' own getters and methods, so form controls named
// "submit", "name", "length", "elements" or "forms" cannot get in its way.
QString AssistantPageScript();

QJsonObject FillArguments(const QString &formId, const AssistantFieldList &fields);
QJsonObject SubmitArguments(const QString &formId);
QJsonObject InsertArguments(int x, int y, const QString &value);

// The number of leading fields the fill result says were set; -1 when the
// result is not one of the script's answers.
int FilledCount(const QVariant &result);
// Whether the submit result says a form was submitted.
bool WasSubmitted(const QVariant &result);
bool WasInserted(const QVariant &result);

// The status entry of a submission the user made in the assistant.
TStatusberichtItem ManualStatusItem(const ServiceRecord &service, const QDateTime &when, const QString &message);

} // namespace vt
