#pragma once

#include "common/stringtable.h"
#include "data/servicedatabase.h"
#include "ui/stddialogfeldunit.h"

class QLabel;

namespace vt {

class TVTURL;

// The details of one service: country and flag, kind, automatic submission,
// fee, rating, delay until listed, last submission and remark, with links to
// its start page and its submission page. Created once by the search-service
// page and shown for its current service.
class tfrmdetailszumsuchdienst : public TfrmVTDialogfeld
{
    Q_OBJECT
public:
    explicit tfrmdetailszumsuchdienst(QWidget *parent = nullptr);

    // The service to show; the dialog shows it again on every activation.
    void SetService(const ServiceRecord &service);
    const ServiceRecord &Service() const { return m_service; }

    QLabel *LblName, *LblFlagge;
    QLabel *Captions[8];
    QLabel *Values[8]; // country, category, automatic, fee, ranking, delay, last submission, comment
    TVTURL *URLStartseite, *URLAnmeldeseite;

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void FormActivate();
    void ApplyLanguage();

    ServiceRecord m_service;
    StringTable m_st{QStringLiteral("detailszumsuchdienst")};
};

} // namespace vt
