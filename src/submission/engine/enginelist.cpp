/*
 * Gathers the services that can take an automatic submission, each with the data a request needs.
 * The builders pick the service records, from the whole table or from the filtered list, and hand
 * them to collect. There the usable ones become TDetailEngine entries and the unusable ones are
 * marked in the table, so building a list also changes the database. An empty result can mean a
 * reported error or simply that nothing was usable.
 */
#include "submission/engine/enginelist.h"

#include "common/format.h"
#include "common/globvars.h"
#include "common/messages.h"
#include "common/stringtable.h"
#include "data/datenmodul.h"
#include "data/projectdata.h"

namespace vt {

namespace {

QString text(const char *id)
{
    return StringTable(QStringLiteral("autoanmeldung")).text(QString::fromLatin1(id));
}

void showInternalError(const char *id, const char *code)
{
    // The message shows the bare address, so the 7 characters of "mailto:" are cut off when
    // present.
    QString support = InstallationSettings.EmailSupport;
    if (support.startsWith(QLatin1String("mailto:")))
        support = support.mid(7);
    showError(Format(text(id), QString::fromLatin1(code), support));
}

TDetailEngine detailEngine(const tdatenmodul &db, const ServiceRecord &s)
{
    // The values are matched by position, so their order must follow the members of TDetailEngine;
    // the four lists start empty.
    TDetailEngine e{s.Name, s.Methode, s.Action, s.ManuellURL, s.Nr, s.Ref, s.Parameter1, {}, {}, {}, {}};
    // Both lists grow together, so the same index in each belongs to one category row. The field
    // lists below work the same way.
    for (const CategoryRow &row : db.Categories(s.Nr)) {
        e.KategorieNRInZembrat.append(row.KategorieNRInZembrat);
        e.KategorieInEngine.append(row.KategorieInEngine);
    }
    for (const FieldRow &row : db.Fields(s.Nr)) {
        e.FeldNrInZembrat.append(row.FeldNrInZembrat);
        e.FeldNameInEngine.append(row.FeldNameInEngine);
    }
    return e;
}

void addUnavailableEntry(TStatusbericht &status, const ServiceRecord &s)
{
    TStatusberichtItem &item = status.Add();
    item.Suchdienst = s.Name;
    item.Date = QDateTime::currentDateTime();
    // A service without a form action has nowhere to send a submission to;
    // anything else missing is a fault of its record.
    item.Details.Fehlermeldung = text(s.Action.trimmed().isEmpty() ? "NoFormAction" : "ST_106");
    item.Details.Fehlercode = -1;
    item.Details.EngineNr = s.Nr;
    item.Details.URLAnmeldeseite = s.ManuellURL;
}

// The usable services among services (only the ticked ones when
// onlyTicked); the unusable ones are marked for manual submission only.
TEnginesArray collect(tdatenmodul &db, const QList<ServiceRecord> &services, bool onlyTicked, TStatusbericht &status,
                      QStringList *skipped = nullptr)
{
    TEnginesArray engines;
    for (const ServiceRecord &s : services) {
        // Without onlyTicked the caller has already chosen the services, and each one in the list
        // counts as wanted.
        const bool wanted = s.Ausgewaehlt || !onlyTicked;
        // These are left out by their own settings, so they get neither a mark nor a status entry.
        if (s.KostetGeld || s.NurManuell) {
            if (skipped && wanted)
                skipped->append(s.Name);
            continue;
        }
        if (!IsUsableService(s)) {
            // Once marked, the service is caught by the test above in later builds and causes no
            // further status entry.
            db.SetNurManuell(s.Nr, true);
            // The tick itself decides here, even when onlyTicked is false.
            if (s.Ausgewaehlt)
                addUnavailableEntry(status, s);
            if (skipped && wanted)
                skipped->append(s.Name);
        } else if (s.Ausgewaehlt || !onlyTicked) {
            engines.append(detailEngine(db, s));
        }
    }
    return engines;
}

} // namespace

bool IsUsableService(const ServiceRecord &s)
{
    // An action or method made of blanks only counts as missing.
    return !s.KostetGeld && !s.NurManuell && !s.Action.trimmed().isEmpty() && s.Status == 0
        && !s.Methode.trimmed().isEmpty();
}

TEnginesArray BuildEngineList(tdatenmodul &Datenmodul, TStatusbericht &Status)
{
    if (!Datenmodul.IsOpen()) {
        showInternalError("ST_97", "vv677-119");
        return {};
    }
    return collect(Datenmodul, Datenmodul.AllServices(), true, Status);
}

TEnginesArray BuildMultiEngineList(tdatenmodul &Datenmodul, bool OnlyTicked, bool SearchEnginesOnly,
                                   TStatusbericht &Status, QStringList *Skipped)
{
    if (!Datenmodul.IsOpen()) {
        showInternalError("ST_95", "vv677-119");
        return {};
    }
    // The list's mode and flags are shared state of the module, so they are kept here for
    // restoring.
    const quint8 mode = Datenmodul.ModeFilter();
    const quint8 flags = Datenmodul.FilterFlags();
    Datenmodul.SetModeFilter(tdatenmodul::ModeAutomatic);
    // This replaces the flags instead of adding to them, so a user filter no longer narrows the
    // list.
    if (OnlyTicked)
        Datenmodul.SetFilterFlags(tdatenmodul::FlagOnlySelected);
    const quint8 kinds = SearchEnginesOnly ? quint8(ServiceFilter::SearchEngines) : ServiceFilter::kKinds;
    const QList<ServiceRecord> services = Datenmodul.ListedServices(kinds);
    // The records are already held in services, so the settings can go back before collect runs.
    Datenmodul.SetModeFilter(mode);
    Datenmodul.SetFilterFlags(flags);
    return collect(Datenmodul, services, false, Status, Skipped); // the list's flags decide about ticks
}

TEnginesArray BuildMultiEngineListFromFile(tdatenmodul &Datenmodul, const QString &FileName, TStatusbericht &Status,
                                           QStringList *Skipped)
{
    QString why;
    switch (Datenmodul.LoadSelectionFile(FileName, &why)) {
    case tdatenmodul::SelectionFileResult::Applied:
        break;
    case tdatenmodul::SelectionFileResult::NotFound:
        showWarning(text("ST_92"));
        return {};
    case tdatenmodul::SelectionFileResult::Invalid:
        showError(Format(text("InvalidSelection"), FileName));
        return {};
    case tdatenmodul::SelectionFileResult::Unreadable:
        showError(why);
        return {};
    case tdatenmodul::SelectionFileResult::ApplyFailed:
        break; // said with its reason; the ticks that could be applied still count
    }
    // The table's ticks now come from the file, so building the ticked services gives the file's
    // selection.
    return BuildMultiEngineList(Datenmodul, true, false, Status, Skipped);
}

} // namespace vt
