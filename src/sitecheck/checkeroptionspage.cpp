/*
 * Holds the settings page for two checkers, one widget class built in two layouts according to
 * LoadTime. The link variant shows everything on one sheet with an extra check box, the load time
 * variant spreads it over five tabs with three more lists. SetOptions and Options translate
 * between the widgets and a TCheckerOptions, and LoadOptions and SaveOptions carry that through
 * the ini section chosen in the constructor. Each variant can be reached from elsewhere through
 * its own global pointer.
 */
#include "sitecheck/checkeroptionspage.h"

#include "common/inifile.h"
#include "common/messages.h"
#include "sitecheck/checkini.h"
#include "sitecheck/listeditor.h"
#include "sitecheck/strelvoptions.h"
#include "ui/languagefollow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vt {

namespace {
// A QPointer turns null when its page is destroyed, so the two accessors return null before a page
// exists and after it is gone. A newly built page of the same kind takes the place of the earlier
// one.
QPointer<TCheckerOptionsPage> g_linkPage, g_loadTimePage;
}

TCheckerOptionsPage *LinkCheckerOptionsPage() { return g_linkPage; }
TCheckerOptionsPage *LoadTimeOptionsPage() { return g_loadTimePage; }

TCheckerOptionsPage::TCheckerOptionsPage(bool LoadTime, QWidget *parent)
    : QWidget(parent)
    , m_loadTime(LoadTime)
    , m_section(LoadTime ? kLoadTimeOptionsSection : kCheckerOptionsSection)
    , m_st(LoadTime ? QStringLiteral("loadtime") : QStringLiteral("linkchecker"))
{
    setObjectName(LoadTime ? QStringLiteral("frmLTOptions") : QStringLiteral("frmChkOptions"));
    (LoadTime ? g_loadTimePage : g_linkPage) = this;

    auto *general = new QWidget(this);
    auto *grid = new QGridLayout(general);
    m_threadsLabel = new QLabel(general);
    seThreads = new QSpinBox(general);
    seThreads->setObjectName(QStringLiteral("seThreads"));
    seThreads->setRange(1, 100);
    seThreads->setValue(15);
    m_threadsLabel->setBuddy(seThreads);
    grid->addWidget(m_threadsLabel, 0, 0);
    grid->addWidget(seThreads, 0, 1, Qt::AlignLeft);
    gbTags = new QGroupBox(general);
    auto *tags = new QGridLayout(gbTags);
    for (int t = 0; t < kLinkTagCount; ++t) {
        ckbTags[t] = new QCheckBox(LinkTagName(t), gbTags);
        ckbTags[t]->setObjectName(LinkTagBoxName(t));
        ckbTags[t]->setChecked(true);
        // Fills column by column with six boxes each: t = 7 lands in row 1, column 1.
        tags->addWidget(ckbTags[t], t % 6, t / 6);
    }
    grid->addWidget(gbTags, 1, 0, 1, 2);

    // Parented to the page at first because its place depends on the variant; the grid or the tab
    // widget takes it over below.
    gbSkip = new QGroupBox(this);
    auto *skipLayout = new QVBoxLayout(gbSkip);
    lbSkipLinks = new TListEditor(gbSkip);
    lbSkipLinks->setObjectName(QStringLiteral("lbSkipLinks"));
    skipLayout->addWidget(lbSkipLinks);

    auto *layout = new QVBoxLayout(this);
    // The check box exists only in this branch, the tabs and the three further lists only in the
    // other. Code that touches them must test ckbExternal, m_tabs or m_loadTime first.
    if (!LoadTime) {
        grid->addWidget(gbSkip, 0, 2, 2, 1);
        ckbExternal = new QCheckBox(general);
        ckbExternal->setObjectName(QStringLiteral("ckbExternal"));
        grid->addWidget(ckbExternal, 2, 0, 1, 3);
        grid->setRowStretch(3, 1);
        layout->addWidget(general);
    } else {
        grid->setRowStretch(2, 1);
        m_tabs = new QTabWidget(this);
        ShowEveryTab(m_tabs);
        // Tabs are added untitled. applyLanguage names them by index, so the order of these calls
        // must match its list of ids.
        m_tabs->addTab(general, QString());
        m_tabs->addTab(gbSkip, QString());
        lbSpeeds = new TListEditor(this);
        lbSpeeds->setObjectName(QStringLiteral("lbSpeeds"));
        // Takes an entry only if the whole text converts to an int: "56" passes, "5.5" and an
        // empty text bring up the error message and are refused.
        lbSpeeds->Accept = [this](const QString &text) {
            bool ok = false;
            text.toInt(&ok);
            if (!ok)
                showError(m_st.text(QStringLiteral("OPT_IDS_2")));
            return ok;
        };
        lbExt = new TListEditor(this);
        lbExt->setObjectName(QStringLiteral("lbExt"));
        lbTags = new TListEditor(this);
        lbTags->setObjectName(QStringLiteral("lbTags"));
        m_tabs->addTab(lbSpeeds, QString());
        m_tabs->addTab(lbExt, QString());
        m_tabs->addTab(lbTags, QString());
        layout->addWidget(m_tabs);
    }
    // Must come after the widgets of both variants are built, since SetOptions writes into them.
    // It also replaces the start values set above with the defaults of TCheckerOptions.
    SetOptions(TCheckerOptions());
    FollowLanguage(this, [this] { applyLanguage(); });
}

void TCheckerOptionsPage::applyLanguage()
{
    // Texts common to both variants come from the link checker's table, whichever table m_st
    // holds.
    const StringTable lc(QStringLiteral("linkchecker"));
    setWindowTitle(m_st.text(QStringLiteral("OptCaption")));
    m_threadsLabel->setText(lc.text(QStringLiteral("seThreads")));
    gbTags->setTitle(lc.text(QStringLiteral("gbTags")));
    gbSkip->setTitle(lc.text(QStringLiteral("gbSkip")));
    const QString add = lc.text(QStringLiteral("btAdd")), del = lc.text(QStringLiteral("btDelete")),
                  clear = lc.text(QStringLiteral("btClear"));
    // The same ids are looked up in different tables, so the load time page asks its own questions
    // before deleting or clearing.
    const QString askDelete = m_loadTime ? m_st.text(QStringLiteral("OPT_IDS_1")) : lc.text(QStringLiteral("OPT_IDS_1"));
    const QString askClear = m_loadTime ? m_st.text(QStringLiteral("OPT_IDS_0")) : lc.text(QStringLiteral("OPT_IDS_0"));
    lbSkipLinks->SetTexts(lc.text(QStringLiteral("edProtocol")), add, del, clear, askDelete, askClear);
    if (ckbExternal)
        ckbExternal->setText(lc.text(QStringLiteral("ckbExternal")));
    // The link variant has no tabs and none of the lists below, so it is finished here.
    if (!m_tabs)
        return;
    const char *tabs[] = {"tsGeneral", "tsSkip", "tsSpeeds", "tsExt", "tsTags"};
    for (int i = 0; i < 5; ++i)
        m_tabs->setTabText(i, m_st.text(QString::fromLatin1(tabs[i])));
    lbSpeeds->SetTexts(m_st.text(QStringLiteral("edSpeed")), add, del, clear, m_st.text(QStringLiteral("OPT_IDS_3")),
                       m_st.text(QStringLiteral("OPT_IDS_4")));
    lbSpeeds->EnableOrdering(m_st.text(QStringLiteral("btUp")), m_st.text(QStringLiteral("btDown")));
    lbExt->SetTexts(m_st.text(QStringLiteral("edExt")), add, del, clear, askDelete, askClear);
    lbTags->SetTexts(m_st.text(QStringLiteral("edTagName")), add, del, clear, askDelete, askClear);
}

TCheckerOptions TCheckerOptionsPage::Options() const
{
    TCheckerOptions o;
    o.Threads = seThreads->value();
    // Cleared first because the loop only adds bits; a default bit left in would hide an unchecked
    // box.
    o.Tags = 0;
    for (int t = 0; t < kLinkTagCount; ++t)
        if (ckbTags[t]->isChecked())
            o.Tags |= LinkTagBit(TLinkTag(t));
    o.SkipLinks = lbSkipLinks->Items();
    // On the link page these three lists keep the defaults of TCheckerOptions.
    if (m_loadTime) {
        o.Speeds = lbSpeeds->Items();
        o.Extensions = lbExt->Items();
        o.EmbeddedTags = lbTags->Items();
    }
    return o;
}

void TCheckerOptionsPage::SetOptions(const TCheckerOptions &o)
{
    // The spin box clamps to 1 to 100, so a stored 0 becomes 1 and 250 becomes 100, and Options
    // then returns the clamped number.
    seThreads->setValue(o.Threads);
    for (int t = 0; t < kLinkTagCount; ++t)
        ckbTags[t]->setChecked(o.Tags & LinkTagBit(TLinkTag(t)));
    lbSkipLinks->SetItems(o.SkipLinks);
    if (m_loadTime) {
        lbSpeeds->SetItems(o.Speeds);
        lbExt->SetItems(o.Extensions);
        lbTags->SetItems(o.EmbeddedTags);
    }
}

bool TCheckerOptionsPage::CheckExternal() const
{
    // False on the load time page, which has no such box. The state is not part of
    // TCheckerOptions, so LoadOptions and SaveOptions leave it alone.
    return ckbExternal && ckbExternal->isChecked();
}

void TCheckerOptionsPage::LoadOptions()
{
    IniFile ini(CheckIniPath());
    ini.load();
    // Overwrites whatever the widgets show, including edits that were not saved.
    SetOptions(ReadCheckerOptions(ini, m_section));
}

bool TCheckerOptionsPage::SaveOptions()
{
    IniFile ini(CheckIniPath());
    // Read again just before writing, so that only this page's section is changed on top of what
    // the file holds now, such as the other variant's options.
    ini.load();
    WriteCheckerOptions(ini, m_section, Options(), m_loadTime);
    return SaveCheckIni(ini);
}

} // namespace vt
