#pragma once

#include "common/stringtable.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vt {

// The category picker that TVTKategorien opens: every category name in one
// column (0 German, 1 English, 2 French), a quick search that selects the
// matching name and a filter that lists only the names containing a text.
// Its texts are in the language of that column.
class TfrmKategorieAuswahl : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKategorieAuswahl(int sprache, QWidget *parent = nullptr);

    void edtSchnellsucheChange();
    void chkBoxFilternClick();
    void edtFilterChange();

    QLabel *lblSchnellsuche;
    QLineEdit *edtSchnellsuche;
    QGroupBox *grpAnzeige;
    QCheckBox *chkBoxFiltern;
    QLineEdit *edtFilter;
    QListWidget *chkLstKategorien;
    QPushButton *btnOK, *btnAbbruch, *btnHilfe;

private:
    void FillAll();
    void SetItems(const QStringList &names);
    void ApplyLanguage();

    int m_sprache;
    StringTable m_st{QStringLiteral("kategorieauswahl")};
};

} // namespace vt
