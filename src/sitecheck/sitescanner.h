#pragma once

#include "common/stringtable.h"
#include "ui/formmitinfofenster.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace vt {

// The Website Scanner: collects the addresses of a site's pages and linked
// files with the link checker's crawler, lists them and saves the list.
class TfrmSiteScanner : public QDialog, public TfrmVT
{
    Q_OBJECT
public:
    explicit TfrmSiteScanner(QWidget *parent = nullptr);

    void Scan();
    bool SaveList(const QString &FileName);
    // Whether a typed character is taken by the URL field.
    static bool AcceptsKey(QChar Key);

    QLineEdit *edURL;
    QSpinBox *seDepth, *seMaxPages, *seThreads;
    QCheckBox *CheckBox1, *CheckBox2;
    QGroupBox *gbTags;
    QCheckBox *ckbTags[12];
    QListWidget *ListBox1;
    QLabel *lbFound, *lbCount, *lbFree; // the status bar's three panels
    QPushButton *btnScannen, *btnSpeichern, *btnClose, *Button1;
    bool ScanAborted = false;
    // The URL kept on leaving: the next scanner of this run of the program
    // offers it.
    static inline QString KeptURL;

public slots:
    // A typed URL not yet scanned: every way out asks whether to keep it.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ScannerProgress(int Count, bool &Abort);
    void applyLanguage();
    QWidget *m_content;
    QString m_shown; // the URL offered or last scanned: leaving it asks nothing
    StringTable m_st{QStringLiteral("sitescanner")};
};

} // namespace vt
