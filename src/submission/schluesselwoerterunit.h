#pragma once

#include "common/stringtable.h"
#include "submission/engine/detailrules.h"
#include "ui/stddialogfeldunit.h"

#include <QPalette>

#include <array>

class QLabel;
class QPushButton;

namespace vt {

class THistoryEdit;

// The fifteen single keywords that directories take, each with its history,
// and their import from the clipboard.
class tfrmkeywords : public TfrmVTDialogfeld
{
    Q_OBJECT
public:
    explicit tfrmkeywords(QWidget *parent = nullptr);

    // Splits the clipboard's text into the fifteen fields (after asking for
    // the separator).
    void Button4Click();
    // Every way out but OK (Abort, Escape, the title bar): with keywords
    // changed, asks whether to apply them, to drop them, or to stay.
    void reject() override;

    // key[0] .. key[14] are key1 .. key15.
    std::array<THistoryEdit *, kKeywordCount> key{};
    QPushButton *Button4;
    QLabel *lblNote;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ApplyLanguage();
    void MarkOverLong(THistoryEdit *edit);
    QStringList Keywords() const;

    StringTable m_st{QStringLiteral("schluesselwoerter")};
    QStringList m_shown; // the keywords when the dialog opened
    QPalette m_fieldPalette; // the colours of a keyword that is not marked
};

} // namespace vt
