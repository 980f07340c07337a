/*
 * Imports website details from a text file into a new project. Button1Click checks the start line
 * and asks for the file; ImportFile reads, decodes and parses it completely before it touches any
 * project. Only when the parse has not been aborted and the host has started a new project are the
 * values applied, shown on the page and marked as changed. A failure before that leaves the
 * current project alone.
 */
#include "submission/kenndatenimportunit.h"

#include "common/format.h"
#include "common/messages.h"
#include "common/regularfile.h"
#include "common/textcodec.h"
#include "data/projectdata.h"
#include "submission/engine/detailsimport.h"
#include "submission/kenndatenhost.h"
#include "submission/kenndatenunit.h"
#include "submission/engine/metatagdaten.h"
#include "ui/languagefollow.h"

#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vt {

tfrmkenndatenimport::tfrmkenndatenimport(IKenndatenHost *host, tfrmkenndaten *page, QWidget *parent)
    : TfrmVTDialogfeld(parent)
    , m_host(host)
    , m_page(page)
{
    setObjectName(QStringLiteral("frmKenndatenImport"));
    SetHelpContext(770);
    resize(380, 220);
    // Closing with success is up to ImportFile, which accepts the dialog once the details are in.
    // The usual OK would close it without importing, so Button1 takes its place as the default
    // button.
    btnOK->hide();

    m_lblZeile = new QLabel(pnlMain);
    edZeile = new QLineEdit(QStringLiteral("1"), pnlMain);
    edZeile->setObjectName(QStringLiteral("edZeile"));
    m_lblZeile->setBuddy(edZeile);
    edZeile->setMaximumWidth(80);
    rgFehler = new QGroupBox(pnlMain);
    rgFehler->setObjectName(QStringLiteral("rgFehler"));
    rbAbbrechen = new QRadioButton(rgFehler);
    rbLeer = new QRadioButton(rgFehler);
    // Aborting at a bad field is the choice to start with; filling gaps with empty values has to
    // be chosen.
    rbAbbrechen->setChecked(true);
    auto *radios = new QVBoxLayout(rgFehler);
    radios->addWidget(rbAbbrechen);
    radios->addWidget(rbLeer);

    auto *row = new QHBoxLayout;
    row->addWidget(m_lblZeile);
    row->addWidget(edZeile);
    row->addStretch(1);
    auto *layout = new QVBoxLayout(pnlMain);
    layout->addLayout(row);
    layout->addWidget(rgFehler);
    layout->addStretch(1);

    Button1 = new QPushButton(pnlButtons);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(0, 6, 75, 23);
    Button1->setProperty("Tag", 1); // first on the panel
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &tfrmkenndatenimport::Button1Click);

    FollowLanguage(this, [this] { ApplyLanguage(); });
}

void tfrmkenndatenimport::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    m_lblZeile->setText(m_st.text(QStringLiteral("lblZeile")));
    rgFehler->setTitle(m_st.text(QStringLiteral("rgFehler")));
    rbAbbrechen->setText(m_st.text(QStringLiteral("rgFehler0")));
    rbLeer->setText(m_st.text(QStringLiteral("rgFehler1")));
    Button1->setText(m_st.text(QStringLiteral("Button1")));
    Button1->setToolTip(m_st.text(QStringLiteral("Button1Hint")));
    btnAbbruch->setText(m_st.text(QStringLiteral("btnAbbruch")));
    btnHilfe->setText(m_st.text(QStringLiteral("btnHilfe")));
}

void tfrmkenndatenimport::showEvent(QShowEvent *event)
{
    TfrmVTDialogfeld::showEvent(event);
    SetWndDescription(m_st.text(QStringLiteral("ST_46")));
}

// Reads the line number, with blanks around it allowed. "7" gives 7; "abc" or a number too large
// for an int gives a message and 0; "-5" gives 0 without a message. Callers stop at 0.
int tfrmkenndatenimport::StartLine()
{
    bool ok = false;
    const int line = edZeile->text().trimmed().toInt(&ok, 10);
    if (!ok) {
        showError(m_st.text(QStringLiteral("ST_2")));
        return 0;
    }
    return std::max(line, 0);
}

void tfrmkenndatenimport::Button1Click()
{
    // Tested before the file dialog opens, so nobody picks a file in vain. ImportFile tests again
    // because it can be called on its own.
    if (StartLine() <= 0)
        return;
    const QString fileName = QFileDialog::getOpenFileName(this, windowTitle(), QString(),
                                                          m_st.text(QStringLiteral("ST_3")));
    // An empty name means the file dialog was cancelled; the import dialog then stays open.
    if (!fileName.isEmpty())
        ImportFile(fileName);
}

bool tfrmkenndatenimport::ImportFile(const QString &fileName)
{
    const int start = StartLine();
    if (start <= 0)
        return false;
    // Far above any details file; the file is held whole.
    constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
    QByteArray bytes;
    QString why;
    const FileReadResult read = readRegularFile(fileName, kMaxBytes, bytes, &why);
    // Covers each result other than Ok, including a file over the limit; the dialog stays open so
    // another file can be chosen.
    if (read != FileReadResult::Ok) {
        showError(Format(m_st.text(QStringLiteral("ST_5")), fileName, fileReadReason(read, kMaxBytes, why)));
        return false;
    }
    const QStringList lines = SplitTextLines(decodeText(bytes));
    const auto policy = rbLeer->isChecked() ? ImportErrorPolicy::LeaveEmpty : ImportErrorPolicy::Abort;
    const TImportResult result = ParseDetailsImport(lines, start, policy);

    // The missing lines are reported under either policy. When gaps are to be left empty, the
    // import goes on after this message.
    if (!result.MissingLines.isEmpty()) {
        QStringList numbers;
        for (int n : result.MissingLines)
            numbers << QString::number(n);
        showError(Format(m_st.text(QStringLiteral("ST_1")), numbers.join(QLatin1String(", "))));
    }
    // Nothing has been changed up to here, so closing the dialog is enough to drop the import.
    if (result.Aborted()) {
        showError(m_st.text(QStringLiteral("ST_4")) + QLatin1String("\n\n")
                  + Format(m_st.text(QStringLiteral("ST_6")), result.FailedLine));
        reject();
        return false;
    }
    // Starting a new project comes only after a usable parse, as it may give up the current one.
    // If the user cancels, the dialog stays open with nothing reset.
    if (!m_host || !m_host->NewProject())
        return false;
    // Asked for only now, since NewProject may have put another project in place of the earlier
    // one.
    TVTProjectData *project = m_host->CurrentProject();
    if (!project)
        return false;
    result.ApplyTo(project->ProjektDetails);
    // The page may be missing, in which case only the project gets the values.
    if (m_page)
        m_page->DetailsToForm(false);
    // Filling the page does not count as a change by the user, so the imported project has to be
    // marked here.
    project->Geaendert = true;
    accept();
    return true;
}

void ImportWebsiteDetails(QWidget *parent, IKenndatenHost *host, tfrmkenndaten *page)
{
    tfrmkenndatenimport dialog(host, page, parent);
    dialog.exec();
}

} // namespace vt
