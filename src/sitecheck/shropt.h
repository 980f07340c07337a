#pragma once

#include "common/stringtable.h"
#include "sitecheck/engine/htmlcompressor.h"
#include "sitecheck/toolentry.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace vt {

class IniFile;

inline const QString kShrinkerSection = QStringLiteral("CodeShrinker");

// The stored options of the code shrinker ("check.ini", [CodeShrinker]).
// Passes[i] is the pass of the options page's box with Tag i.
struct TShrinkerOptions {
    std::array<bool, 8> Passes{true, true, true, true, true, true, true, true};
    bool AutoSave = false;
    QString SubDir;
    void ApplyTo(THTMLCompressor &Engine) const;
};
TShrinkerOptions ReadShrinkerOptions(const IniFile &Ini);
void WriteShrinkerOptions(IniFile &Ini, const TShrinkerOptions &Options);

// "Code Shrinker Options": the eight passes of the engine, auto-save and the
// sub-folder for shrunk local pages. Docked into the hub's options dialog.
class TfrmShrOptions : public QWidget, public IToolOptionsPage
{
    Q_OBJECT
public:
    explicit TfrmShrOptions(QWidget *parent = nullptr);

    QWidget *Widget() override { return this; }
    void LoadOptions() override;
    bool SaveOptions() override;

    TShrinkerOptions Options() const;
    void SetOptions(const TShrinkerOptions &Options);

    THTMLCompressor HTMLCompressor2; // clicking a box sets its pass at once
    QCheckBox *ckbOptions[8];
    QCheckBox *ckbAutoSave;
    QLineEdit *edSubDir;

private:
    void applyLanguage();
    StringTable m_st{QStringLiteral("shrinker")};
    QGroupBox *gbCode, *gbGeneral;
    QLabel *lbSubDir;
};

// The page alive (the hub's options dialog creates it), or nullptr.
TfrmShrOptions *ShrinkerOptionsPage();

} // namespace vt
