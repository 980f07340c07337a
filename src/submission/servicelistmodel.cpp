/*
 * Supplies the listed services to a view from one query and lays over it the rows that were
 * written since. A change of the list leads through ListChanged() to Refresh(), which queries
 * again; a single written row goes through RowWritten() into m_written. Raw() prefers such a row
 * to the query's own values, and data() turns the result into ticks, pictures, dates and texts.
 * The row index and the written rows belong to one query, so Forget() drops them together.
 */
#include "submission/servicelistmodel.h"

#include "common/lists.h"
#include "common/stringtable.h"
#include "data/datenmodul.h"
#include "submission/engine/filtercountries.h"
#include "submission/servicepictures.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vt {

TServiceListModel::TServiceListModel(tdatenmodul *module, QObject *parent)
    : QSqlQueryModel(parent)
    , m_module(module)
{
    connect(m_module, &tdatenmodul::viewChanged, this, &TServiceListModel::ListChanged);
    connect(m_module, &tdatenmodul::rowChanged, this, &TServiceListModel::RowWritten);
    // Without field names RowWritten() does nothing, so no row is read again until the next
    // Refresh(). clear() then releases the query before the database closes.
    connect(m_module, &tdatenmodul::aboutToClose, this, [this] {
        m_fields.clear();
        Forget();
        clear();
    });
}

void TServiceListModel::Forget()
{
    m_rowOfNr.clear();
    m_indexedRows = 0;
    m_written.clear();
}

void TServiceListModel::RowWritten(int nr)
{
    if (m_fields.isEmpty())
        return;
    // A row not fetched yet is read with the written values when it comes;
    // the query may have read ahead, so the row is kept either way.
    const QSqlRecord row = m_module->ServiceRow(nr);
    // An empty record offers no values to show, so what is displayed stays as it is.
    if (row.isEmpty())
        return;
    m_written.insert(nr, row);
    // Only fetched rows are searched here: a view has not been given the others yet, and a single
    // tick should not force the rest of the list to be read.
    const int at = FetchedRowOfNr(nr);
    if (at >= 0)
        emit dataChanged(index(at, 0), index(at, columnCount() - 1));
}

void TServiceListModel::ListChanged()
{
    if (m_deferred)
        m_pending = true;
    else
        Refresh();
}

void TServiceListModel::Refresh()
{
    m_pending = false;
    if (m_module->IsOpen()) {
        QSqlQuery query = m_module->ListedServicesQuery();
        // A failed write can leave the database unreadable until its journal
        // is played back; the list keeps the rows it shows meanwhile.
        if (!query.isActive())
            return;
        // Service numbers may sit in other rows after the new query, so the old index must be gone
        // before setQuery() resets the model and views read again.
        Forget();
        setQuery(std::move(query));
    } else {
        Forget();
        clear();
    }
    m_fields.clear();
    // record() without a row describes the columns even when the query returned no rows. After
    // clear() it is empty, and so m_fields becomes empty too.
    const QSqlRecord fields = record();
    for (int column = 0; column < fields.count(); ++column)
        m_fields << fields.fieldName(column);
    emit refreshed();
}

void TServiceListModel::SetDeferred(bool deferred)
{
    m_deferred = deferred;
    // Three changes while deferred cause one query here, and no change causes none.
    if (!deferred && m_pending)
        Refresh();
}

int TServiceListModel::FieldColumn(const QString &field) const
{
    return m_fields.indexOf(field);
}

int TServiceListModel::NrAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    // The base class is read directly: Raw() calls NrAt() to find a written row, so going through
    // Raw() here would recurse without end.
    return QSqlQueryModel::data(index(row, FieldColumn(QStringLiteral("Nr")))).toInt();
}

int TServiceListModel::FetchedRowOfNr(int nr)
{
    const int nrColumn = FieldColumn(QStringLiteral("Nr"));
    // The index grows with the fetched rows. With 100 rows indexed and 150 fetched, only rows 100
    // to 149 are read; a second call reads none.
    for (; m_indexedRows < rowCount(); ++m_indexedRows)
        m_rowOfNr.insert(QSqlQueryModel::data(index(m_indexedRows, nrColumn)).toInt(), m_indexedRows);
    return m_rowOfNr.value(nr, -1);
}

int TServiceListModel::RowOfNr(int nr)
{
    int row = FetchedRowOfNr(nr);
    // Each round fetches another block and indexes just that block. A number that is not listed
    // ends the loop only after the whole list has been read.
    while (row < 0 && canFetchMore()) {
        fetchMore();
        row = FetchedRowOfNr(nr);
    }
    return row;
}

QSqlRecord TServiceListModel::Row(int row) const
{
    const auto written = m_written.isEmpty() ? m_written.end() : m_written.constFind(NrAt(row));
    return written != m_written.end() ? *written : record(row);
}

QVariant TServiceListModel::Raw(const QModelIndex &index) const
{
    // The value is taken by column position, so ServiceRow() must deliver its fields in the same
    // order as the list query. The test for an empty hash spares the number lookup for each cell
    // while nothing has been written.
    if (!m_written.isEmpty()) {
        const auto written = m_written.constFind(NrAt(index.row()));
        if (written != m_written.end())
            return written->value(index.column());
    }
    return QSqlQueryModel::data(index);
}

QVariant TServiceListModel::data(const QModelIndex &index, int role) const
{
    const QString field = m_fields.value(index.column());
    const QVariant raw = Raw(index);
    if (field == QLatin1String("Ausgewaehlt")) {
        if (role == Qt::CheckStateRole)
            return raw.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        // The display role gets nothing, so no 0 or 1 appears beside the check box.
        return role == Qt::EditRole ? raw : QVariant();
    }
    if (field == QLatin1String("Bewertung")) {
        if (role == Qt::DecorationRole)
            return raw.isNull() ? QVariant() : QVariant(RatingPicture(raw.toInt()));
        if (role == Qt::ToolTipRole || role == Qt::EditRole)
            return raw;
        return QVariant();
    }
    // Only the displayed text is formatted; an edit role read goes on to the general rules below
    // and gets the raw value. A value that does not parse as a date is shown as it is stored.
    if (field == QLatin1String("ZuletztRegistriert") && role == Qt::DisplayRole) {
        const QDateTime date = FromDbDate(raw);
        if (!date.isValid())
            return raw.toString();
        return QLocale().toString(date.date(), QLocale::ShortFormat) + QLatin1Char(' ')
               + date.time().toString(QStringLiteral("hh:mm"));
    }
    // The field holds a row number of the country filter, not a code; the code for the picture and
    // the name in the interface language are both looked up from it.
    if (field == QLatin1String("CodeFuerFlagge")) {
        const int row = raw.toInt();
        if (role == Qt::DecorationRole)
            return raw.isNull() ? QVariant() : QVariant(FlagPicture(FilterCountryCode(row)));
        if (role == Qt::DisplayRole) {
            const int column = ListColumnForInterface(LanguageDispatcher::instance().activeLanguage());
            return raw.isNull() ? QString() : FilterCountryName(row, column);
        }
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QSqlQueryModel::data(index, role);
    // The text is cut in a copy, for display and edit role alike. Code that needs the stored text
    // takes it from Row().
    if (raw.typeId() == QMetaType::QString) {
        QString shown = raw.toString();
        CutServiceText(&shown);
        return shown;
    }
    return raw;
}

QVariant TServiceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows have an indicator without numbers.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QVariant();
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QSqlQueryModel::headerData(section, orientation, role);
    const QString field = m_fields.value(section);
    const StringTable st(QStringLiteral("suchdienste"));
    const QString id = (role == Qt::DisplayRole ? QStringLiteral("Col") : QStringLiteral("ColHint")) + field;
    // For the field Nr the title is looked up as ColNr and the tooltip as ColHintNr. A field
    // without an entry shows its own name.
    return st.contains(id) ? st.text(id) : QVariant(field);
}

} // namespace vt
