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

class TProjektDetails;
class TSubmitToGroup;

// "Multiple Submissions: Detail": the project files ("*.sit") of one folder,
// each with its complete website details, submitted to the search engines
// that allow automatic submission or to the services of a selection file.
class tfrmdetailmulti : public QDialog, public TfrmVT
{
    Q_OBJECT
public:
    tfrmdetailmulti(QWidget *parent, const TMultiSubmissionContext &context);

    QLineEdit *edQuellVerzeichnis;
    QListWidget *lstKenndaten;
    QRadioButton *rdGrpAuswahl[2];
    QLineEdit *edtAuswahldatei;
    QPushButton *btnStarten;
    QLabel *StatusBar;

    // Lists the "*.sit" files of folder; false (with a message) when there
    // is no such folder or no such file.
    bool FillProjectList(const QString &folder);
    void aLoeschenExecute();
    void aRefreshExecute();
    void rdGrpAuswahlClick(int item);
    void btnChooseDirClick();
    void btnStartenClick();

    // The details of every listed file that holds exactly one project with
    // complete details; the others are named in failures (the latest first).
    std::vector<std::unique_ptr<TProjektDetails>> BuildProjectDetailsList(QString &failures) const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ApplyLanguage();
    int SelectedItem() const;

    StringTable m_st{QStringLiteral("detailmulti")};
    TMultiSubmissionContext m_context;
    QLabel *lblQuellVerzeichnis;
    QGroupBox *grpKenndaten;
    TSubmitToGroup *grpAuswahl;
    QPushButton *btnChooseDir;
    QPushButton *btnLoeschen;
    QPushButton *btnRefresh;
    QPushButton *btnSchliessen;
    QPushButton *btnHilfe;
};

} // namespace vt
