/*
 * Shows one service's details read-only: the constructor builds a fixed set of labels and links,
 * and FormActivate fills them from the stored record. That refill runs when the dialog is shown,
 * when its window is activated, and on a new service or language while it is visible. While it is
 * hidden, a new service is only stored, because showing the dialog fills the labels anyway. The
 * row captions are set apart from the values, in ApplyLanguage alone.
 */
#include "submission/detailszumsuchdienstunit.h"

#include "submission/engine/servicedetails.h"
#include "submission/servicepictures.h"
#include "ui/languagefollow.h"
#include "ui/vturl.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt {

namespace {

constexpr int kHelpContext = 411;
// Index i is the grid row shared by Captions[i] and Values[i], so this order must match the values
// array in FormActivate: entry 3, LblKosten, stands beside t.fee.
const char *const kCaptionIds[8] = {"LblLand", "LblKategorie", "LblAutomatisch", "LblKosten",
                                    "LblBewertung", "LblAufnahme", "LblZuletzt", "LblBemerkung"};

} // namespace

tfrmdetailszumsuchdienst::tfrmdetailszumsuchdienst(QWidget *parent)
    : TfrmVTDialogfeld(parent)
{
    setObjectName(QStringLiteral("frmDetailsZumSuchdienst"));
    SetHelpContext(kHelpContext);
    resize(520, 400);
    btnAbbruch->hide();

    auto *main = new QVBoxLayout(pnlMain);
    main->setContentsMargins(12, 10, 12, 10);
    auto *head = new QHBoxLayout;
    LblName = new QLabel(pnlMain);
    LblName->setObjectName(QStringLiteral("LblName"));
    // Without this, QLabel guesses the format, and a name that looks like markup would be rendered
    // as such.
    LblName->setTextFormat(Qt::PlainText);
    QFont big = LblName->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    LblName->setFont(big);
    LblFlagge = new QLabel(pnlMain);
    head->addWidget(LblName, 1);
    head->addWidget(LblFlagge);
    main->addLayout(head);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    for (int i = 0; i < 8; ++i) {
        Captions[i] = new QLabel(pnlMain);
        Values[i] = new QLabel(pnlMain);
        Values[i]->setTextFormat(Qt::PlainText);
        Values[i]->setWordWrap(true);
        grid->addWidget(Captions[i], i, 0, Qt::AlignTop | Qt::AlignLeft);
        grid->addWidget(Values[i], i, 1, Qt::AlignTop);
    }
    grid->setColumnStretch(1, 1);
    main->addLayout(grid);
    main->addStretch(1);

    URLStartseite = new TVTURL(pnlMain);
    URLStartseite->setObjectName(QStringLiteral("URLStartseite"));
    URLAnmeldeseite = new TVTURL(pnlMain);
    URLAnmeldeseite->setObjectName(QStringLiteral("URLAnmeldeseite"));
    for (TVTURL *link : {URLStartseite, URLAnmeldeseite}) {
        link->SetHighlightColor(Qt::red);
        link->setAlignment(Qt::AlignCenter);
        main->addWidget(link, 0, Qt::AlignHCenter);
    }
    // ApplyLanguage writes to every caption label, so it is registered only after the labels
    // exist.
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

void tfrmdetailszumsuchdienst::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    for (int i = 0; i < 8; ++i)
        Captions[i]->setText(m_st.text(QString::fromLatin1(kCaptionIds[i])));
    // A hidden dialog needs only its title and captions here; showEvent sets the description and
    // the values later.
    if (isVisible()) {
        SetWndDescription(m_st.text(QStringLiteral("ST_28")));
        FormActivate();
    }
}

void tfrmdetailszumsuchdienst::SetService(const ServiceRecord &service)
{
    // A copy is kept, so later changes to the caller's record reach the dialog only through
    // another call.
    m_service = service;
    if (isVisible())
        FormActivate();
}

void tfrmdetailszumsuchdienst::showEvent(QShowEvent *event)
{
    TfrmVTDialogfeld::showEvent(event);
    SetWndDescription(m_st.text(QStringLiteral("ST_28")));
    FormActivate();
}

bool tfrmdetailszumsuchdienst::event(QEvent *event)
{
    // The refill comes in addition to normal handling: the event still goes to the base class.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return TfrmVTDialogfeld::event(event);
}

void tfrmdetailszumsuchdienst::FormActivate()
{
    const ServiceDetailTexts t = DescribeService(m_service);
    LblName->setText(t.name);
    LblFlagge->setPixmap(FlagPicture(t.flagCode));
    // Same order as kCaptionIds; swapping entries in only one of the two puts values beside the
    // wrong captions.
    const QString values[8] = {t.country, t.category, t.automatic, t.fee,
                               t.ranking, t.delay,    t.lastSubmission, t.comment};
    for (int i = 0; i < 8; ++i)
        Values[i]->setText(values[i]);
    URLStartseite->SetCaption(t.startCaption);
    URLStartseite->SetURL(t.startAddress);
    URLAnmeldeseite->SetCaption(t.submitCaption);
    URLAnmeldeseite->SetURL(t.submitAddress);
}

} // namespace vt
