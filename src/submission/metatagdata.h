#pragma once

#include "submission/engine/metatagdaten.h"

#include <QObject>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace vt {

class TDateBox;
class TVTKategorien;

// Binds the values of the ten META tags to the controls of a window and to
// a META-tag file ("*.mtg"). The controls are not owned; a control that is
// destroyed is forgotten.
class TMetaTagData : public QObject
{
    Q_OBJECT
public:
    explicit TMetaTagData(QObject *parent = nullptr);

    QPointer<QLineEdit> MTauthor;
    QPointer<QLineEdit> MTpublisher;
    QPointer<QLineEdit> MTcopyright;
    QPointer<QPlainTextEdit> MTkeywords;
    QPointer<QPlainTextEdit> MTdescription;
    QPointer<TVTKategorien> MTpagetopic; // its shown text is the value
    QPointer<QComboBox> MTaudience;
    QPointer<QComboBox> MTpagetype;
    QPointer<QComboBox> MTrobots;        // its item index is the value
    QPointer<TDateBox> MTexpiresInfo;

    const QString &FileName() const { return m_fileName; }
    // Only names ending in ".mtg" (any case) are taken; otherwise false with
    // *error set, and the old name stays.
    bool SetFileName(const QString &name, QString *error = nullptr);

    TLastInfo &Values() { return m_info; }
    const TLastInfo &Values() const { return m_info; }

    // False with *error set when there is no file name or the file cannot
    // be read or written; otherwise as TLastInfo's load and save.
    bool LoadFromFile(QString *error = nullptr);
    bool SaveToFile(QString *error = nullptr);

    void ValuesToControls();
    void ControlsToValues();
    // Empties the file name, the texts and the lists and forgets the robots
    // choice (the expiry stays).
    void Clear();
    bool BuildTags(QStringList &lines);
    bool LoadFromLines(const QStringList &lines);

    static int GetRefreshDelay(const QString &text) { return vt::GetRefreshDelay(text); }

private:
    // The text of the first control that is missing, empty when all are there.
    QString MissingControl() const;

    TLastInfo m_info;
    QString m_fileName;
};

} // namespace vt
