/*
 * Moves the code shrinker's settings between three places: the [CodeShrinker] section of the
 * store, a TShrinkerOptions value, and the options page with its own HTMLCompressor2. LoadOptions
 * and SaveOptions carry them between store and page by way of that value, while ApplyTo copies the
 * passes into an engine. The two tables below, the Passes array and the check boxes share one
 * index, so a pass has to keep the same position in each of them.
 */
#include "sitecheck/shropt.h"

#include "common/inifile.h"
#include "sitecheck/checkini.h"
#include "ui/languagefollow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace vt {

namespace {

// Set by the page's constructor; the QPointer turns null by itself when the page is destroyed.
QPointer<TfrmShrOptions> g_page;

// The passes in the order of their boxes (the box's Tag).
bool THTMLCompressor::*const PassMembers[8] = {
    &THTMLCompressor::SimpleTags, &THTMLCompressor::Center,     &THTMLCompressor::Quotes,
    &THTMLCompressor::Spaces,     &THTMLCompressor::Returns,    &THTMLCompressor::AllReturns,
    &THTMLCompressor::Webbots,    &THTMLCompressor::BlockquoteToUl,
};
// These names form the stored keys. They run parallel to PassMembers, and a changed name no longer
// finds the value saved under the old one.
const char *const PassNames[8] = {"SimpleTags", "Center", "Quotes", "Spaces",
                                  "Returns", "AllReturns", "Webbots", "BlockquoteToUl"};

// For i = 2 this gives "HTMLCompressor2.Quotes".
QString passKey(int i)
{
    return QStringLiteral("HTMLCompressor2.") + QLatin1String(PassNames[i]);
}

} // namespace

// A store without these keys yields the same settings as a new page: the passes on, auto-save off.
TShrinkerOptions ReadShrinkerOptions(const IniFile &Ini)
{
    TShrinkerOptions o;
    for (int i = 0; i < 8; ++i)
        o.Passes[size_t(i)] = Ini.readBool(kShrinkerSection, passKey(i), true);
    o.AutoSave = Ini.readBool(kShrinkerSection, QStringLiteral("ckbAutoSave.Checked"), false);
    o.SubDir = Ini.readString(kShrinkerSection, QStringLiteral("edSubDir.Text"));
    return o;
}

// Changes just the loaded Ini object; SaveOptions writes it to disk afterwards.
void WriteShrinkerOptions(IniFile &Ini, const TShrinkerOptions &Options)
{
    for (int i = 0; i < 8; ++i)
        Ini.writeBool(kShrinkerSection, passKey(i), Options.Passes[size_t(i)]);
    Ini.writeBool(kShrinkerSection, QStringLiteral("ckbAutoSave.Checked"), Options.AutoSave);
    Ini.writeString(kShrinkerSection, QStringLiteral("edSubDir.Text"), Options.SubDir);
}

void TShrinkerOptions::ApplyTo(THTMLCompressor &Engine) const
{
    for (int i = 0; i < 8; ++i)
        Engine.*PassMembers[i] = Passes[size_t(i)];
}

TfrmShrOptions *ShrinkerOptionsPage()
{
    return g_page;
}

TfrmShrOptions::TfrmShrOptions(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmShrOptions"));
    g_page = this;
    // The boxes are checked further down before their signal is connected, so the engine has to
    // get its starting values here.
    for (int i = 0; i < 8; ++i)
        HTMLCompressor2.*PassMembers[i] = true;

    auto *layout = new QVBoxLayout(this);
    gbCode = new QGroupBox(this);
    auto *codeLayout = new QVBoxLayout(gbCode);
    for (int i = 0; i < 8; ++i) {
        ckbOptions[i] = new QCheckBox(gbCode);
        ckbOptions[i]->setObjectName(QStringLiteral("ckbOpt%1").arg(i));
        ckbOptions[i]->setProperty("Tag", i);
        ckbOptions[i]->setChecked(true);
        codeLayout->addWidget(ckbOptions[i]);
        connect(ckbOptions[i], &QCheckBox::toggled, this, [this, i](bool on) { HTMLCompressor2.*PassMembers[i] = on; });
    }
    gbGeneral = new QGroupBox(this);
    auto *generalLayout = new QVBoxLayout(gbGeneral);
    ckbAutoSave = new QCheckBox(gbGeneral);
    ckbAutoSave->setObjectName(QStringLiteral("ckbAutoSave"));
    lbSubDir = new QLabel(gbGeneral);
    edSubDir = new QLineEdit(gbGeneral);
    edSubDir->setObjectName(QStringLiteral("edSubDir"));
    lbSubDir->setBuddy(edSubDir);
    generalLayout->addWidget(ckbAutoSave);
    generalLayout->addWidget(lbSubDir);
    generalLayout->addWidget(edSubDir);
    layout->addWidget(gbCode);
    layout->addWidget(gbGeneral);
    layout->addStretch();
    FollowLanguage(this, [this] { applyLanguage(); });
}

void TfrmShrOptions::applyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("OptCaption")));
    gbCode->setTitle(m_st.text(QStringLiteral("gbCode")));
    gbGeneral->setTitle(m_st.text(QStringLiteral("gbGeneral")));
    // The text keys equal the object names given in the constructor, "ckbOpt0" to "ckbOpt7".
    for (int i = 0; i < 8; ++i)
        ckbOptions[i]->setText(m_st.text(QStringLiteral("ckbOpt%1").arg(i)));
    ckbAutoSave->setText(m_st.text(QStringLiteral("ckbAutoSave")));
    lbSubDir->setText(m_st.text(QStringLiteral("lbSubDir")));
}

// The passes are read from the engine, which the toggled handlers keep in step with the boxes.
TShrinkerOptions TfrmShrOptions::Options() const
{
    TShrinkerOptions o;
    for (int i = 0; i < 8; ++i)
        o.Passes[size_t(i)] = HTMLCompressor2.*PassMembers[i];
    o.AutoSave = ckbAutoSave->isChecked();
    o.SubDir = edSubDir->text();
    return o;
}

// The engine is set directly because toggled is emitted just on a change: a box that already has
// the wanted state sends nothing.
void TfrmShrOptions::SetOptions(const TShrinkerOptions &Options)
{
    for (int i = 0; i < 8; ++i) {
        HTMLCompressor2.*PassMembers[i] = Options.Passes[size_t(i)];
        ckbOptions[i]->setChecked(Options.Passes[size_t(i)]);
    }
    ckbAutoSave->setChecked(Options.AutoSave);
    edSubDir->setText(Options.SubDir);
}

void TfrmShrOptions::LoadOptions()
{
    IniFile ini(CheckIniPath());
    ini.load();
    SetOptions(ReadShrinkerOptions(ini));
}

// Loading before writing keeps the sections other windows hold in the same store, such as the
// hub's own.
bool TfrmShrOptions::SaveOptions()
{
    IniFile ini(CheckIniPath());
    ini.load(); // an unreadable store is kept aside by the save
    WriteShrinkerOptions(ini, Options());
    return SaveCheckIni(ini);
}

} // namespace vt
