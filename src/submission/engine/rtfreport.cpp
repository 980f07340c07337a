#include "submission/engine/rtfreport.h"

#include "common/format.h"
#include "common/globvars.h"
#include "common/messages.h"
#include "common/regularfile.h"
#include "common/safefile.h"
#include "common/stringtable.h"
#include "common/textcodec.h"
#include "common/utils.h"
#include "data/projectdata.h"
#include "submission/engine/reportfolder.h"
#include "submission/engine/submissionjobs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>

namespace vt {

namespace {

constexpr int kMaxReportNumber = 5000;
constexpr auto kReportErrorCode = "0012209";

QString reportLine(const TReportLine &entry, const StringTable &st)
{
    return RtfEscape(entry.Suchdienst) + QStringLiteral(", ") + RtfEscape(st.text(QStringLiteral("ST_110")))
        + QLatin1Char(' ') + QString::number(entry.Fehlercode) + QStringLiteral(", ")
        + RtfEscape(st.text(QStringLiteral("ST_111"))) + QLatin1Char(' ') + RtfEscape(entry.Fehlermeldung);
}

// The lines joined by "\par" and a line break; the list ends with a line break.
QString reportList(const QStringList &lines)
{
    return lines.join(QStringLiteral("\\par\r\n")) + QStringLiteral("\r\n");
}

// Far above any report template; the template is held whole.
constexpr qint64 kMaxTemplateBytes = 16 * 1024 * 1024;

bool readTemplate(const QString &path, QString &text)
{
    QByteArray bytes;
    QString refusal;
    if (readUserFile(path, kMaxTemplateBytes, bytes, refusal) != FileReadResult::Ok) {
        showError(refusal);
        return false;
    }
    text = decodeText(bytes);
    return true;
}

// The standard template: the one of the interface language, else the
// English "schablone.rtf"; empty when neither is there.
QString standardTemplate()
{
    static const char *const names[] = {"schablone.rtf", "schablone_de.rtf", "schablone_fr.rtf"};
    const int language = LanguageDispatcher::instance().activeLanguage();
    for (const char *name : {names[language - 1], names[0]}) {
        const QString path = GlobaleVariablen.ProgrammPfad + QLatin1String(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// The template to use, or empty when the user declined or none exists. The
// setting at its default names the standard template, which speaks the
// interface language; any other template the user chose is used as it is.
QString templatePath(const StringTable &st)
{
    const QString configured = RegistryEintraege.IDPfadRTFSchablone;
    const QString english = QFileInfo(GlobaleVariablen.ProgrammPfad + QStringLiteral("schablone.rtf")).canonicalFilePath();
    if (!configured.isEmpty() && !english.isEmpty() && QFileInfo(configured).canonicalFilePath() == english)
        return standardTemplate();
    if (!configured.isEmpty() && QFileInfo(configured).isFile())
        return configured;
    const QString question = st.text(QStringLiteral("ST_107")) + QLatin1Char('\n') + st.text(QStringLiteral("ST_108"));
    if (askUser(MsgType::Confirmation, question, MsgYes | MsgNo, MsgYes) != MsgYes)
        return {};
    const QString standard = standardTemplate();
    if (standard.isEmpty())
        showError(st.text(QStringLiteral("ST_109")));
    return standard;
}

// Claims the first free report name in folder by creating it exclusively.
// The first free report name in folder, created empty; empty when none can
// be made (*error: the system's reason, 0 when every number is taken).
QString claimReportFile(const QString &folder, const QString &prefix, int *error)
{
    *error = 0;
    for (int n = 1; n <= kMaxReportNumber; ++n) {
        QFile file(folder + SafeFileComponent(prefix + QString::number(n) + QStringLiteral(".rtf"), QString()));
        errno = 0;
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
        const int why = errno;
        if (!file.exists()) {
            *error = why; // not taken, yet it cannot be created
            return {};
        }
    }
    return {}; // too many files
}

} // namespace

QString RtfEscape(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\': result += QStringLiteral("\\\\"); break;
        case u'{': result += QStringLiteral("\\{"); break;
        case u'}': result += QStringLiteral("\\}"); break;
        case u'#': result += QStringLiteral("\\'23"); break;
        case u'^': result += QStringLiteral("\\'5e"); break;
        case u'\t': result += QStringLiteral("\\tab "); break;
        case u'\n': result += QStringLiteral("\\line "); break;
        case u'\r': break;
        default:
            if (u >= 0x20 && u < 0x7F)
                result += c;
            else if (const unsigned char b = windows1252Byte(u)) // the report's code page
                result += QStringLiteral("\\'%1").arg(int(b), 2, 16, QLatin1Char('0'));
            else if (u >= 0x80) // a signed 16-bit number, and "?" as a hex escape for readers that cannot
                result += QStringLiteral("\\u%1\\'3f").arg(int(qint16(u)));
        }
    }
    return result;
}

QString FillReportTemplate(const QString &templateText, const TReportData &data)
{
    const StringTable st(QStringLiteral("rtfreport"));
    QStringList successes;
    QStringList failures;
    for (const TReportLine &entry : data.entries)
        (IsSuccessCode(entry.Fehlercode) ? successes : failures).append(reportLine(entry, st));
    QString successText;
    QString failureText;
    if (!data.entries.isEmpty()) {
        successText = reportList(successes.isEmpty() ? QStringList{RtfEscape(st.text(QStringLiteral("ST_101")))} : successes);
        failureText = reportList(failures.isEmpty() ? QStringList{RtfEscape(st.text(QStringLiteral("ST_102")))} : failures);
    }
    const QLocale locale; // the interface language's
    const QString date = locale.toString(data.written.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(data.written.time(), QLocale::LongFormat);
    const QStringList values = {RtfEscape(date), RtfEscape(data.url), RtfEscape(data.title),
                                QString::number(successes.size()), QString::number(failures.size()),
                                successText, failureText};
    return ReplacePlaceholders(templateText, QStringLiteral("#D#U#T#E#F#O#X"), values.join(QLatin1Char('^')));
}

QString WriteReportFile(const TReportData &data)
{
    const StringTable st(QStringLiteral("rtfreport"));
    const QString source = templatePath(st);
    if (source.isEmpty())
        return {};
    const auto failed = [&st] {
        showError(Format(st.text(QStringLiteral("ST_103")), kReportErrorCode));
        return QString();
    };
    const auto notCreated = [&st](const QString &path, int error) {
        showError(Format(st.text(QStringLiteral("CreateFailed")), QDir::toNativeSeparators(path),
                         SaveFailureReason(error)));
        return QString();
    };
    QString text;
    if (!readTemplate(source, text))
        return {}; // the template's refusal was said
    const QString filled = FillReportTemplate(text, data);

    QString folder;
    QString failedFolder;
    int error = 0;
    if (!GetReportFolder(RegistryEintraege.IDStammRTF, RegistryEintraege.IDRTFDirTyp, data.title,
                         data.written.date(), folder, &failedFolder, &error))
        return error != 0 ? notCreated(failedFolder, error) : failed();
    const QString path = claimReportFile(folder, st.text(QStringLiteral("ST_113")), &error);
    if (path.isEmpty())
        return error != 0 ? notCreated(folder, error) : failed();
    QString why;
    if (!WriteFileAtomically(path, toWindows1252(filled) /* RTF's own code page */, &why)) {
        QFile::remove(path); // give the claimed name back
        showError(Format(st.text(QStringLiteral("WriteFailed")), QDir::toNativeSeparators(path), why));
        return {};
    }
    GlobaleVariablen.PfadLetzterRTFBericht = path;
    return path;
}

QString WriteReport(const TVTProjectData &project)
{
    TReportData data;
    data.written = QDateTime::currentDateTime();
    data.url = project.ProjektDetails.URL();
    data.title = project.ProjektDetails.Title();
    for (int i = 0; i < project.Status.Count(); ++i) {
        const TStatusberichtItem &item = project.Status.GetItem(i);
        data.entries.append({item.Suchdienst, item.Details.Fehlercode, item.Details.Fehlermeldung});
    }
    return WriteReportFile(data);
}

} // namespace vt
