/*
 * Carries META-tag values between three places: the controls of a window, the TLastInfo record
 * m_info, and a file or a list of lines. The record is the hub: loading fills it and then the
 * controls, while saving and building tags first collect the controls into it. Filling works with
 * whichever controls are assigned, but collecting needs all ten, so a window must assign every
 * pointer before it saves.
 */
#include "submission/metatagdata.h"

#include "common/stringtable.h"
#include "ui/datebox.h"
#include "ui/vtkategorien.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace vt {

namespace {

QString text(const char *id)
{
    return StringTable(QStringLiteral("metatags")).text(QString::fromLatin1(id));
}

// The test for empty text matters: splitting an empty string yields one empty entry, which would
// turn an empty memo into a list with one blank line. Blank lines inside the text are kept, so
// "a", a blank line and "b" give three entries.
QStringList memoLines(const QPlainTextEdit *memo)
{
    const QString text = memo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace

TMetaTagData::TMetaTagData(QObject *parent)
    : QObject(parent)
{
}

bool TMetaTagData::SetFileName(const QString &name, QString *error)
{
    // Comparing in upper case accepts "page.mtg" and "page.Mtg" alike. On success *error is left
    // as the caller passed it.
    if (!name.toUpper().endsWith(QLatin1String(".MTG"))) {
        if (error)
            *error = text("ST_11");
        return false;
    }
    m_fileName = name;
    return true;
}

bool TMetaTagData::LoadFromFile(QString *error)
{
    if (m_fileName.isEmpty()) {
        if (error)
            *error = text("ST_12");
        return false;
    }
    QString fileError;
    const bool parsed = m_info.LoadFromFile(m_fileName, &fileError);
    // Written on success too, so an old text in the caller's variable is cleared.
    if (error)
        *error = fileError;
    // Two kinds of failure are kept apart. If the file could not be read, the controls stay
    // untouched. If it was read but the parser returns false, the controls are still filled and
    // the result is false with an empty *error.
    if (!fileError.isEmpty())
        return false;
    ValuesToControls();
    return parsed;
}

// The order of the tests decides which refusal appears when several controls are missing: without
// publisher and robots, the publisher's text is returned. A destroyed control counts as missing,
// because its QPointer has become null.
QString TMetaTagData::MissingControl() const
{
    // The texts are those the refusals have always carried.
    if (!MTauthor)
        return QStringLiteral("EditName field is not assigned!");
    if (!MTpublisher)
        return QStringLiteral("MemoItems field is not assigned!");
    if (!MTcopyright)
        return QStringLiteral("DatePicker field is not assigned!");
    if (!MTkeywords)
        return QStringLiteral("CheckboxValid field is not assigned!");
    if (!MTdescription)
        return QStringLiteral("EditType field is not assigned!");
    if (!MTpagetopic)
        return QStringLiteral("EditName field is not assigned!");
    if (!MTexpiresInfo)
        return QStringLiteral("TDateBox field is not assigned!");
    if (!MTaudience)
        return QStringLiteral("CheckboxValid field is not assigned!");
    if (!MTpagetype)
        return QStringLiteral("EditType field is not assigned!");
    if (!MTrobots)
        return QStringLiteral("EditName field is not assigned!");
    return {};
}

bool TMetaTagData::SaveToFile(QString *error)
{
    // Controls are checked here because ControlsToValues returns silently when one is missing;
    // without this refusal the file would be written from old values.
    QString refusal = m_fileName.isEmpty() ? text("ST_12") : MissingControl();
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    ControlsToValues();
    return m_info.SaveToFile(m_fileName, error);
}

// Each control is tested on its own, so a window that shows just some of the tags can still be
// filled.
void TMetaTagData::ValuesToControls()
{
    if (MTauthor)
        MTauthor->setText(m_info.Author);
    if (MTpublisher)
        MTpublisher->setText(m_info.Publisher);
    if (MTcopyright)
        MTcopyright->setText(m_info.Copyright);
    if (MTkeywords)
        MTkeywords->setPlainText(m_info.Keywords.join(QLatin1Char('\n')));
    if (MTdescription)
        MTdescription->setPlainText(m_info.Description.join(QLatin1Char('\n')));
    if (MTpagetopic)
        MTpagetopic->setText(m_info.PageTopic);
    if (MTaudience)
        MTaudience->setCurrentText(m_info.Audience);
    if (MTpagetype)
        MTpagetype->setCurrentText(m_info.PageType);
    if (MTexpiresInfo) {
        MTexpiresInfo->SetDate(m_info.ExpiresDate.date());
        MTexpiresInfo->SetItemIndex(m_info.ExpiresKind);
    }
    if (MTrobots)
        MTrobots->setCurrentIndex(m_info.Robots);
}

void TMetaTagData::ControlsToValues()
{
    // All or nothing: with one control missing the record keeps its former values rather than a
    // mixture of old and new.
    if (!MissingControl().isEmpty())
        return;
    m_info.Author = MTauthor->text();
    m_info.Publisher = MTpublisher->text();
    m_info.Copyright = MTcopyright->text();
    m_info.Keywords = memoLines(MTkeywords);
    m_info.Description = memoLines(MTdescription);
    m_info.PageTopic = MTpagetopic->text();
    m_info.Audience = MTaudience->currentText();
    m_info.PageType = MTpagetype->currentText();
    m_info.ExpiresKind = MTexpiresInfo->ItemIndex();
    // The control supplies a day without a time, so the expiry is set to midnight.
    m_info.ExpiresDate = QDateTime(MTexpiresInfo->Date(), QTime(0, 0));
    m_info.Robots = MTrobots->currentIndex();
}

// Changes the record and the file name but not the controls; a later save or BuildTags would
// collect the old texts again unless ValuesToControls is called first.
void TMetaTagData::Clear()
{
    m_fileName.clear();
    m_info.Author.clear();
    m_info.Publisher.clear();
    m_info.Copyright.clear();
    m_info.Keywords.clear();
    m_info.Description.clear();
    m_info.PageTopic.clear();
    m_info.Audience.clear();
    m_info.PageType.clear();
    m_info.Robots = TLastInfo::RobotsNone;
}

bool TMetaTagData::BuildTags(QStringList &lines)
{
    // If a control is missing this changes nothing, and the tags are built from the values already
    // in the record.
    ControlsToValues();
    return m_info.BuildTags(lines);
}

bool TMetaTagData::LoadFromLines(const QStringList &lines)
{
    const bool parsed = m_info.ParseLines(lines);
    // Runs whatever the parser returned, so the controls show the record's state even when the
    // result is false.
    ValuesToControls();
    return parsed;
}

} // namespace vt
