#pragma once

#include "common/stringtable.h"
#include "sitecheck/engine/validationmodel.h"
#include "sitecheck/toolentry.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QLabel;
class QListWidget;
class QTreeWidget;

namespace vt {

// The validator's current checks and DTD model, shared by the options page,
// the validator window and its hub entry.
struct TValidatorState {
    TDtdSources Sources;
    TValidationModel Model;
    TValidatorOptions Options;
    int Loaded = -1; // the source the model was read from

    // Options from "check.ini" and the model of the stored HTML version.
    void Restore();
    bool Save() const;
    void Select(int Index);
};
TValidatorState &ValidatorState();

// "Validation options": the checks, the HTML version (built-in or a custom
// DTD) and the element and attribute tree of the chosen DTD.
class TfrmValOptions : public QWidget, public IToolOptionsPage
{
    Q_OBJECT
public:
    explicit TfrmValOptions(QWidget *parent = nullptr);
    ~TfrmValOptions() override;

    QWidget *Widget() override { return this; }
    void LoadOptions() override;
    bool SaveOptions() override;

    void LoadDTD();
    bool AddCustomDTD(const QString &Path);

    QCheckBox *ckbTagName, *ckbBraces, *ckbAttribs, *ckbDispos, *ckbEndTags;
    QComboBox *cbHTMLVersion;
    QTreeWidget *tvDTD;
    QLabel *lbTags, *lbAttributes;
    QGroupBox *gbElement, *gbAttribute;
    QLineEdit *edElemType, *edAttrType, *edNotations, *edDefault;
    QCheckBox *ckbStartTag, *ckbEndTag;
    QListWidget *lbContent, *lbValues;

private:
    void ApplyLanguage();
    void ShowNode();
    void FillCombo();
    StringTable m_st{QStringLiteral("valoptions")};
    QList<QLabel *> m_captions;
};

} // namespace vt
