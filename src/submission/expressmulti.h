#pragma once

#include "common/stringtable.h"
#include "submission/multisubmission.h"
#include "ui/formmitinfofenster.h"

#include <QDialog>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vt {

class TSubmitToGroup;

class TProjektDetails;

// "Multiple Submissions: Express": a list of website URLs (loaded from a text
// file or typed in) and one e-mail address are submitted to the search
// engines that allow automatic submission, or to the services of a selection
// file; only the URL and the address reach the forms. The list can be checked
// for reachable addresses first.
class tfrmexpressmulti : public QDialog, public TfrmVT
{
    Q_OBJECT
public:
    tfrmexpressmulti(QWidget *parent, const TMultiSubmissionContext &context);

    QLineEdit *edTextdatei;
    QListWidget *lstURLs;
    QRadioButton *rdGrpAuswahl[2];
    QLineEdit *edtAuswahldatei;
    QPushButton *btnAuswahldateiAuswaehlen;
    QPushButton *btnAnmeldungStarten;
    QLabel *StatusBar[2];

    void LoadTextFile(const QString &fileName);
    void aNeuExecute();
    void aLoeschenExecute();
    void aPruefenExecute();
    void rdGrpAuswahlClick(int item);
    void btnTextdateiauswahlClick();
    void btnAnmeldungStartenClick();

    // One website per URL, with the e-mail address.
    static std::vector<std::unique_ptr<TProjektDetails>> BuildUrlDetailsList(const QStringList &urls,
                                                                             const QString &email);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ApplyLanguage();
    void ShowListSize();
    QStringList Urls() const;
    int SelectedItem() const;

    StringTable m_st{QStringLiteral("expressmulti")};
    TMultiSubmissionContext m_context;
    QLabel *lblTextdatei;
    QGroupBox *grpWebsites;
    TSubmitToGroup *grpAuswahl;
    QPushButton *btnTextdateiauswahl;
    QPushButton *btnNeu;
    QPushButton *btnLoeschen;
    QPushButton *btnPruefen;
    QPushButton *btnSchliessen;
    QPushButton *btnHilfe;
};

} // namespace vt
