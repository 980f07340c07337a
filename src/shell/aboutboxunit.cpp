#include "shell/aboutboxunit.h"

#include "common/format.h"
#include "common/globvars.h"
#include "common/utils.h"
#include "ui/languagefollow.h"
#include "ui/vturl.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vt {

namespace {

const QColor kBlue(2, 104, 177);
const QColor kLightGrey(240, 240, 240);
const QColor kSkyBlue(166, 202, 240);

QLabel *plainLabel(QWidget *parent, const char *name, const QColor &colour)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

TVTURL *link(QWidget *parent, const char *name)
{
    auto *url = new TVTURL(parent);
    url->setObjectName(QLatin1String(name));
    QPalette pal = url->palette();
    pal.setColor(QPalette::WindowText, kSkyBlue);
    url->setPalette(pal);
    url->SetHighlightColor(Qt::white);
    return url;
}

// A "mailto:" address shows without its scheme.
QString shownAddress(const QString &address)
{
    return address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) ? address.mid(7) : address;
}

} // namespace

TfrmAboutBox::TfrmAboutBox(QWidget *parent)
    : TfrmVTDialogfeld(parent)
{
    setObjectName(QStringLiteral("frmAboutBox"));
    SetHelpContext(8);
    resize(560, 380);
    btnAbbruch->hide();

    pnlMain->setAutoFillBackground(true);
    QPalette pal = pnlMain->palette();
    pal.setColor(QPalette::Window, kBlue);
    pnlMain->setPalette(pal);

    auto *row = new QHBoxLayout(pnlMain);
    Bild = new QLabel(pnlMain);
    Bild->setObjectName(QStringLiteral("Bild"));
    Bild->setPixmap(QPixmap::fromImage(LoadJpegResource(QStringLiteral("JPEG_ABOUTBOX")))
                        .scaled(200, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Bild->setAlignment(Qt::AlignTop);
    row->addWidget(Bild);

    auto *column = new QVBoxLayout;
    LabelTitel = plainLabel(pnlMain, "LabelTitel", kLightGrey);
    QFont big = LabelTitel->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    LabelTitel->setFont(big);
    LabelSlogan = plainLabel(pnlMain, "LabelSlogan", kLightGrey);
    LabelVersionen = plainLabel(pnlMain, "LabelVersionen", Qt::white);
    column->addWidget(LabelTitel);
    column->addWidget(LabelSlogan);
    column->addSpacing(8);
    column->addWidget(LabelVersionen);
    column->addSpacing(8);

    auto *links = new QGridLayout;
    const auto addLink = [&](QLabel *&label, const char *labelName, TVTURL *&url, const char *urlName) {
        label = plainLabel(pnlMain, labelName, kLightGrey);
        label->setWordWrap(false);
        url = link(pnlMain, urlName);
        const int r = links->rowCount();
        links->addWidget(label, r, 0);
        links->addWidget(url, r, 1);
    };
    addLink(LabelForum, "LabelForum", URLForum, "URLForum");
    addLink(LabelSupport, "LabelSupport", URLSupport, "URLSupport");
    addLink(LabelKontakt, "LabelKontakt", URLKontakt, "URLKontakt");
    addLink(LabelWebsite, "LabelWebsite", URLWebsite, "URLWebsite");
    addLink(LabelUebersetzung, "LabelUebersetzung", URLSoft, "URLSoft");
    links->setColumnStretch(1, 1);
    column->addLayout(links);
    column->addStretch();
    LabelHersteller = plainLabel(pnlMain, "LabelHersteller", Qt::black);
    LabelCopyright = plainLabel(pnlMain, "LabelCopyright", kLightGrey);
    column->addWidget(LabelHersteller);
    column->addWidget(LabelCopyright);
    row->addLayout(column, 1);

    FollowLanguage(this, [this] { ApplyLanguage(); });
}

void TfrmAboutBox::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    for (QLabel *label : {LabelTitel, LabelSlogan, LabelForum, LabelSupport, LabelKontakt, LabelWebsite,
                          LabelUebersetzung, LabelHersteller, LabelCopyright})
        label->setText(m_st.text(label->objectName()));
    const TRegistryEintraege &r = RegistryEintraege;
    LabelVersionen->setText(Format(m_st.text(QStringLiteral("LabelVersionen")), kProgramVersion, r.IDVerOH, r.IDVerSD,
                                   r.IDVerDK, r.IDVerGS));
    URLSoft->SetURL(InstallationSettings.URLSoft);
    URLForum->SetURL(StringTable(QStringLiteral("hauptformular")).text(QStringLiteral("URL_FORUM")));
    fitLinks();
    if (isVisible())
        SetWndDescription(m_st.text(QStringLiteral("ID_6")));
}

// The box grows until every address shows whole beside its label, in the
// language shown; the screen keeper holds it inside the screen.
void TfrmAboutBox::fitLinks()
{
    resize(size().expandedTo(sizeHint()));
}

void TfrmAboutBox::showEvent(QShowEvent *event)
{
    TfrmVTDialogfeld::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmAboutBox::FormShow()
{
    SetWndDescription(m_st.text(QStringLiteral("ID_6")));
    const TInstallationSettings &s = InstallationSettings;
    URLForum->SetURL(StringTable(QStringLiteral("hauptformular")).text(QStringLiteral("URL_FORUM")));
    URLSupport->SetURL(s.EmailSupport);
    URLSupport->SetCaption(shownAddress(s.EmailSupport));
    URLKontakt->SetURL(s.EmailKontakt);
    URLKontakt->SetCaption(shownAddress(s.EmailKontakt));
    URLWebsite->SetURL(s.URLderWebsite);
    fitLinks();
}

} // namespace vt
