/*
 * Lets the user write an HTML page of service names to a file of their choice. The constructor
 * builds the widgets once and leaves their texts to ApplyLanguage, while showEvent fills in the
 * file name and remembers it in m_shown. The start button gathers the names, writes the page and
 * closes the dialog only after a successful write. Leaving through reject compares the field with
 * m_shown to decide whether there is a typed name to ask about.
 */
#include "submission/enginesexportunit.h"

#include "common/format.h"
#include "common/globvars.h"
#include "common/messages.h"
#include "common/urlopener.h"
#include "submission/engine/servicesexport.h"
#include "ui/languagefollow.h"
#include "ui/newwait.h"
#include "ui/skin.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vt {

namespace {

constexpr int kHelpContext = 414;

} // namespace

tfrmenginesexport::tfrmenginesexport(tdatenmodul *module, QWidget *parent)
    : TfrmVTDialogfeld(parent)
    , m_module(module)
{
    setObjectName(QStringLiteral("frmEnginesExport"));
    SetHelpContext(kHelpContext);
    resize(460, 230);

    auto *main = new QVBoxLayout(pnlMain);
    main->setContentsMargins(10, 10, 10, 10);
    RadioGroupWas = new QGroupBox(pnlMain);
    m_was = new QButtonGroup(this);
    auto *was = new QVBoxLayout(RadioGroupWas);
    for (int i = 0; i < 2; ++i) {
        WasItems[i] = new QRadioButton(RadioGroupWas);
        // The loop index becomes the button's id, and btnStartClick passes checkedId() == 1 on as
        // the choice of services. The order of WasItems and of the texts Was0 and Was1 must
        // therefore stay the same.
        m_was->addButton(WasItems[i], i);
        was->addWidget(WasItems[i]);
    }
    WasItems[0]->setChecked(true);
    main->addWidget(RadioGroupWas);

    auto *target = new QGridLayout;
    LblZielDatei = new QLabel(pnlMain);
    edtZielDatei = new QLineEdit(pnlMain);
    edtZielDatei->setObjectName(QStringLiteral("edtZielDatei"));
    LblZielDatei->setBuddy(edtZielDatei);
    btnDateiWaehlen = new QToolButton(pnlMain);
    btnDateiWaehlen->setIcon(skin::Glyph(QStringLiteral("more")));
    btnDateiWaehlen->setText(QStringLiteral("..."));
    target->addWidget(LblZielDatei, 0, 0, 1, 2);
    target->addWidget(edtZielDatei, 1, 0);
    target->addWidget(btnDateiWaehlen, 1, 1);
    main->addLayout(target);
    main->addStretch(1);

    // An accept on this button would close the dialog whatever became of the file. With it
    // disconnected, btnStartClick alone decides, and a failed export leaves the dialog open for
    // another try.
    disconnect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOK, &QPushButton::clicked, this, &tfrmenginesexport::btnStartClick);
    connect(btnDateiWaehlen, &QToolButton::clicked, this, &tfrmenginesexport::btnDateiWaehlenClick);
    connect(edtZielDatei, &QLineEdit::textChanged, this,
            [this](const QString &path) { edtZielDatei->setToolTip(QFileInfo(path).fileName()); });
    // Comes last because ApplyLanguage touches the widgets made above.
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

void tfrmenginesexport::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    RadioGroupWas->setTitle(m_st.text(QStringLiteral("RadioGroupWas")));
    WasItems[0]->setText(m_st.text(QStringLiteral("Was0")));
    WasItems[1]->setText(m_st.text(QStringLiteral("Was1")));
    LblZielDatei->setText(m_st.text(QStringLiteral("LblZielDatei")));
    btnOK->setText(m_st.text(QStringLiteral("btnStart")));
    // A hidden dialog gets its description from showEvent instead.
    if (isVisible())
        SetWndDescription(m_st.text(QStringLiteral("ST_2")));
}

void tfrmenginesexport::showEvent(QShowEvent *event)
{
    TfrmVTDialogfeld::showEvent(event);
    // The default is joined without a separator, so ProgrammPfad has to end with one.
    edtZielDatei->setText(KeptFileName.isEmpty() ? GlobaleVariablen.ProgrammPfad + QStringLiteral("export.html")
                                                 : KeptFileName);
    // Taken from the field after it is filled, so that reject compares two texts that both went
    // through the line edit.
    m_shown = edtZielDatei->text();
    SetWndDescription(m_st.text(QStringLiteral("ST_2")));
}

void tfrmenginesexport::btnDateiWaehlenClick()
{
    const QString file = QFileDialog::getSaveFileName(this, windowTitle(), edtZielDatei->text(),
                                                      m_st.text(QStringLiteral("ST_7")));
    // An empty result means the file dialog was cancelled; the name in the field then stays.
    if (!file.isEmpty())
        edtZielDatei->setText(file);
}

void tfrmenginesexport::btnStartClick()
{
    const QString path = edtZielDatei->text().trimmed();
    ShowWaitDialog(this, m_st.text(QStringLiteral("ST_3")), m_st.text(QStringLiteral("ST_4")), false, false);
    setEnabled(false);
    const QStringList names = ServicesToExport(*m_module, m_was->checkedId() == 1);
    QString error;
    // An empty path skips the write and counts as a failure, with error left empty.
    const bool written =
        !path.isEmpty() && WriteServicesExport(path, ServicesExportHtml(names, m_st.text(QStringLiteral("ST_1"))), &error);
    // The window is usable again and the wait dialog gone before a message or question appears.
    setEnabled(true);
    HideWaitDialog();
    if (!written) {
        showError(Format(m_st.text(QStringLiteral("ST_8")), path, error));
        return;
    }
    const QString question =
        Format(m_st.text(QStringLiteral("ST_5")), path) + QLatin1Char('\n') + m_st.text(QStringLiteral("ST_6"));
    if (askUser(MsgType::Confirmation, question, MsgYes | MsgNo, MsgYes) == MsgYes)
        UrlOpener::instance().openLocalFile(path);
    // Reached after Yes and No alike, since the file is already written.
    accept();
}

void tfrmenginesexport::reject()
{
    // A name picked in the file dialog counts as changed too, and one edited back to the offered
    // text does not. Discard closes without touching KeptFileName, so a name kept earlier is
    // offered again.
    const TypedValuesChoice choice = edtZielDatei->text() == m_shown
                                         ? TypedValuesChoice::Discard
                                         : askAboutTypedValues(m_st.text(QStringLiteral("KeepQuestion")));
    if (choice == TypedValuesChoice::Stay)
        return;
    if (choice == TypedValuesChoice::Keep)
        KeptFileName = edtZielDatei->text();
    TfrmVTDialogfeld::reject();
}

} // namespace vt
