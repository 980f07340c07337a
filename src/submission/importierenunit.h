#pragma once

#include "common/stringtable.h"
#include "ui/stddialogfeldunit.h"

#include <array>

class QGroupBox;
class QRadioButton;

namespace vt {

class THistoryEdit;

// "Import meta tags": where the META-tag page takes its values from. The
// choice is remembered in "imppos.ini" beside the program.
class tfrmmetatagsimportieren : public TfrmVTDialogfeld
{
    Q_OBJECT
public:
    explicit tfrmmetatagsimportieren(QWidget *parent = nullptr);
    ~tfrmmetatagsimportieren() override;

    // 0 current details, 1 details file, 2 local HTML document, 3 online URL.
    int ItemIndex() const;
    void SetItemIndex(int index);

    QGroupBox *rdGrpAuswahl;
    std::array<QRadioButton *, 4> Items{};

private:
    void ApplyLanguage();
    StringTable m_st{QStringLiteral("metatagsimportieren")};
};

// "Read URL": a URL with a history.
class tfrmopenurldlg : public TfrmVTDialogfeld
{
    Q_OBJECT
public:
    // section: where the history is kept in "autoak.ini".
    explicit tfrmopenurldlg(const QString &section, QWidget *parent = nullptr);
    THistoryEdit *HistoryEdit1;

private:
    void ApplyLanguage();
    void UpdateOk();
    StringTable m_st{QStringLiteral("metatagsimportieren")};
};

// Shows the URL dialog; the URL as typed on OK, else an empty string.
QString AskForURL(const QString &Section, QWidget *parent = nullptr);

} // namespace vt
