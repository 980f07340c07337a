/*
 * Prepares what the Submission Assistant puts into a service's web page and reads back what
 * happened there. BuildFieldList turns the service's field rows into name and value pairs, the
 * argument builders wrap them for the page script, and the result readers interpret the map the
 * script returns. The keys and action names are a contract between the script text and these C++
 * functions, so both sides must change together. Page comparison and the status entry for a manual
 * submission stand apart from that exchange.
 */
#include "submission/engine/assistantforms.h"

#include "data/projektdetails.h"
#include "submission/engine/requestbuilder.h"

#include <QJsonArray>
#include <QSet>
#include <QUrl>

namespace vt {

// An empty value for field 7 leaves a select at the page's own choice, because the script sets a
// select only to a non-empty value it offers. A plain input of that name is emptied.
QString AssistantFieldValue(int fieldNo, const TProjektDetails &details)
{
    switch (fieldNo) {
    case 2: return details.URL();
    case 7: return {};
    default: return GetFieldValue(fieldNo, details, QString());
    }
}

AssistantFieldList BuildFieldList(const QList<FieldRow> &rows, const TProjektDetails &details)
{
    AssistantFieldList list;
    QHash<QString, QString> firstValue;
    for (const FieldRow &row : rows) {
        // "mail;email" yields "mail"; a text starting with ";" yields an empty name and the row is
        // skipped.
        const QString name = row.FeldNameInEngine.section(QLatin1Char(';'), 0, 0);
        if (name.isEmpty())
            continue;
        // The first row decides the value even if a later row of the same name has another field
        // number. Both rows stay in the list, so the script looks up that name twice and sets the
        // same element to the same value.
        auto known = firstValue.constFind(name);
        if (known == firstValue.constEnd())
            known = firstValue.insert(name, AssistantFieldValue(row.FeldNrInZembrat, details));
        list.append({name, *known});
    }
    return list;
}

QString FormIdentifier(const std::optional<int> &formNumber)
{
    return formNumber ? QString::number(*formNumber) : QString();
}

QString NormalizePageAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    QUrl url(trimmed, QUrl::StrictMode);
    // Text without a scheme or host cannot be normalized as a page address, so it only matches
    // text that is equal after trimming.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return trimmed;
    url.setScheme(url.scheme().toLower());
    url.setHost(url.host().toLower());
    // Port -1 means none given. Port 443 is dropped for https but kept for http, where it is not
    // the default.
    if ((url.scheme() == QLatin1String("http") && url.port() == 80)
        || (url.scheme() == QLatin1String("https") && url.port() == 443))
        url.setPort(-1);
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    // A null string removes the fragment together with its "#"; an empty non-null one would leave
    // the "#" and break the comparison.
    url.setFragment(QString());
    return url.toString(QUrl::FullyEncoded);
}

bool SamePage(const QString &a, const QString &b)
{
    // The query still counts, so two addresses differing only there are different pages. Two empty
    // texts are equal.
    return NormalizePageAddress(a) == NormalizePageAddress(b);
}

QString AssistantPageScript()
{
    // A form is taken if its name equals the identifier or its position, counted from 1, does: "2"
    // takes the second form and any form named "2". Filling searches all taken forms, while
    // submitting uses only the first. Any action other than insert or submit is handled as fill. A
    // select that lacks the value still counts as found, so filling goes on. Calling the
    // prototype's submit skips the page's submit handlers and its field validation, whereas
    // setting a field sends input and change events so that page scripts notice.
    return QStringLiteral(R"JS(function (args) {
  'use strict';
  const getter = (proto, name) => Object.getOwnPropertyDescriptor(proto, name).get;
  const attr = Element.prototype.getAttribute;
  const nameOf = (e) => attr.call(e, 'name');
  if (args.action === 'insert') {
    let target = document.elementFromPoint(args.x, args.y);
    const isText = (e) => e instanceof HTMLTextAreaElement || (e instanceof HTMLInputElement &&
        ['text', 'search', 'email', 'url', 'tel', 'password', 'number', ''].indexOf(
            String(attr.call(e, 'type') || '').toLowerCase()) >= 0);
    if (!target || !isText(target) || target.disabled || target.readOnly)
      return {inserted: false};
    HTMLElement.prototype.focus.call(target);
    const old = String(target.value);
    target.value = old + String(args.value);
    target.dispatchEvent(new Event('input', {bubbles: true}));
    target.dispatchEvent(new Event('change', {bubbles: true}));
    return {inserted: true};
  }
  const forms = getter(Document.prototype, 'forms').call(document);
  const elementsOf = getter(HTMLFormElement.prototype, 'elements');
  const wanted = String(args.form);
  const number = /^[+-]?[0-9]{1,9}$/.test(wanted) ? parseInt(wanted, 10) : -1;
  const taken = [];
  if (wanted !== '') {
    for (let i = 0; i < forms.length; ++i) {
      if (nameOf(forms[i]) === wanted || number === i + 1)
        taken.push(forms[i]);
    }
  }
  if (args.action === 'submit') {
    if (taken.length === 0)
      return {forms: forms.length, submitted: false};
    // The reply belongs in this browser, which opens no other windows.
    Element.prototype.removeAttribute.call(taken[0], 'target');
    HTMLFormElement.prototype.submit.call(taken[0]);
    return {forms: forms.length, submitted: true};
  }
  // A select takes only a value one of its options has: one the program has
  // no value for (the category, which the user picks) keeps the page's choice.
  const optionsOf = getter(HTMLSelectElement.prototype, 'options');
  const optionValue = getter(HTMLOptionElement.prototype, 'value');
  const offers = (select, value) => value !== '' &&
      Array.prototype.some.call(optionsOf.call(select), (o) => optionValue.call(o) === value);
  const fields = args.fields;
  for (let k = 0; k < fields.length; ++k) {
    let found = false;
    for (const form of taken) {
      const elements = elementsOf.call(form);
      for (let j = 0; j < elements.length && !found; ++j) {
        const e = elements[j];
        if (nameOf(e) === fields[k].name) {
          const value = String(fields[k].value);
          if (!(e instanceof HTMLSelectElement) || offers(e, value)) {
            e.value = value;
            e.dispatchEvent(new Event('input', {bubbles: true}));
            e.dispatchEvent(new Event('change', {bubbles: true}));
          }
          found = true;
        }
      }
      if (found)
        break;
    }
    if (!found)
      return {forms: forms.length, filled: k};
  }
  return {forms: forms.length, filled: fields.length};
})JS");
}

QJsonObject FillArguments(const QString &formId, const AssistantFieldList &fields)
{
    // An array keeps the order of the fields, which gives the script's "filled" count its meaning:
    // with three fields, 1 says that the second was not found.
    QJsonArray list;
    for (const AssistantField &f : fields)
        list.append(QJsonObject{{QStringLiteral("name"), f.name}, {QStringLiteral("value"), f.value}});
    return {{QStringLiteral("action"), QStringLiteral("fill")}, {QStringLiteral("form"), formId},
            {QStringLiteral("fields"), list}};
}

QJsonObject SubmitArguments(const QString &formId)
{
    return {{QStringLiteral("action"), QStringLiteral("submit")}, {QStringLiteral("form"), formId}};
}

QJsonObject InsertArguments(int x, int y, const QString &value)
{
    // The point goes to elementFromPoint, so it is relative to the visible part of the page, not
    // to the document. The value is appended to the existing text, not placed at the cursor.
    return {{QStringLiteral("action"), QStringLiteral("insert")},
            {QStringLiteral("x"), x},
            {QStringLiteral("y"), y},
            {QStringLiteral("value"), value}};
}

int FilledCount(const QVariant &result)
{
    const QVariantMap map = result.toMap();
    const QVariant filled = map.value(QStringLiteral("filled"));
    bool ok = false;
    const int count = filled.toInt(&ok);
    // 0 is a real answer, as when no form was taken, and must stay distinct from -1. A submit or
    // insert result has no "filled" key and therefore gives -1.
    return ok && filled.isValid() && count >= 0 ? count : -1;
}

bool WasSubmitted(const QVariant &result)
{
    // A missing key or a result that is no map converts to false, so a script that gave no answer
    // counts as not submitted.
    return result.toMap().value(QStringLiteral("submitted")).toBool();
}

bool WasInserted(const QVariant &result)
{
    return result.toMap().value(QStringLiteral("inserted")).toBool();
}

TStatusberichtItem ManualStatusItem(const ServiceRecord &service, const QDateTime &when, const QString &message)
{
    TStatusberichtItem item;
    item.Suchdienst = service.Name;
    item.Date = when;
    item.Details.Fehlermeldung = message;
    item.Details.EngineNr = service.Nr;
    // The code is 0 whatever the message says; the text alone carries the outcome.
    item.Details.Fehlercode = 0;
    item.Details.URLAnmeldeseite = service.ManuellURL;
    return item;
}

} // namespace vt
