/*
 * Runs a crawl from the dialog's fields and shows the addresses found in a list that can be saved
 * as text. Scan builds the crawl options, then waits in CrawlSite, which reports back through
 * ScannerProgress. Abort travels from the wait box through WaitDialogAborted into ScanAborted,
 * either at the next report or through a short timer. The controls sit in m_content so that a scan
 * can disable them together. The URL last offered or scanned stays in m_shown, which tells reject
 * whether a typed one would be lost.
 */
#include "sitecheck/sitescanner.h"

#include "common/messages.h"
#include "common/safefile.h"
#include "sitecheck/engine/linkchecker.h"
#include "ui/languagefollow.h"
#include "ui/newwait.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vt {

TfrmSiteScanner::TfrmSiteScanner(QWidget *parent)
    : QDialog(parent)
    , TfrmVT(this)
{
    setObjectName(QStringLiteral("frmSiteScanner"));
    SetHelpContext(3070);
    auto *outer = new QVBoxLayout(this);
    m_content = new QWidget(this);
    outer->addWidget(m_content, 1);
    auto *layout = new QVBoxLayout(m_content);
    auto *form = new QFormLayout;
    // KeptURL is static, so an address kept by an earlier scanner window comes back here.
    edURL = new QLineEdit(KeptURL.isEmpty() ? QStringLiteral("http://") : KeptURL, m_content);
    m_shown = edURL->text();
    edURL->setObjectName(QStringLiteral("edURL"));
    edURL->installEventFilter(this);
    // The range is set before the value: a new QSpinBox ends at 99 and would cut 1000 down to
    // that.
    auto spin = [this](const char *name, int min, int max, int value) {
        auto *s = new QSpinBox(m_content);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(min, max);
        s->setValue(value);
        return s;
    };
    seDepth = spin("seDepth", 1, 10000, 100);
    seMaxPages = spin("seMaxPages", 1, 100000, 1000);
    seThreads = spin("seThreads", 1, 20, 10);
    form->addRow(QStringLiteral("URL:"), edURL);
    // The dash is a placeholder: QFormLayout creates no label for an empty text, and applyLanguage
    // later looks these labels up by their field.
    form->addRow(QStringLiteral("-"), seDepth);
    form->addRow(QStringLiteral("-"), seMaxPages);
    form->addRow(QStringLiteral("-"), seThreads);
    layout->addLayout(form);

    auto *options = new QHBoxLayout;
    auto *follow = new QGroupBox(m_content);
    follow->setObjectName(QStringLiteral("gbFollow"));
    auto *followLayout = new QVBoxLayout(follow);
    CheckBox1 = new QCheckBox(follow);
    CheckBox2 = new QCheckBox(follow);
    followLayout->addWidget(CheckBox1);
    followLayout->addWidget(CheckBox2);
    followLayout->addStretch();
    gbTags = new QGroupBox(m_content);
    auto *tags = new QGridLayout(gbTags);
    // Six boxes to a column: tag 7 lands in row 1, column 1. The index must stay within the twelve
    // places of ckbTags.
    for (int t = 0; t < kLinkTagCount; ++t) {
        ckbTags[t] = new QCheckBox(LinkTagName(t), gbTags);
        ckbTags[t]->setChecked(true);
        ckbTags[t]->setProperty("Tag", t);
        tags->addWidget(ckbTags[t], t % 6, t / 6);
    }
    options->addWidget(follow);
    options->addWidget(gbTags);
    layout->addLayout(options);
    auto *linksLabel = new QLabel(m_content);
    linksLabel->setObjectName(QStringLiteral("lbLinks"));
    layout->addWidget(linksLabel);
    ListBox1 = new QListWidget(m_content);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    layout->addWidget(ListBox1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnScannen = new QPushButton(m_content);
    btnScannen->setDefault(true);
    btnSpeichern = new QPushButton(m_content);
    // Nothing to save until a scan has found something; Scan sets this again after each run.
    btnSpeichern->setEnabled(false);
    btnClose = new QPushButton(m_content);
    Button1 = new QPushButton(m_content);
    for (QPushButton *b : {btnScannen, btnSpeichern, btnClose, Button1})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // A child of the dialog and not of m_content, so the running count is not greyed out during a
    // scan.
    auto *status = new QStatusBar(this);
    lbFound = new QLabel(status);
    lbFound->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbFound->setMinimumWidth(90);
    lbCount = new QLabel(status);
    lbCount->setMinimumWidth(50);
    lbFree = new QLabel(status);
    lbFree->setMinimumWidth(50);
    status->addWidget(lbFound);
    status->addWidget(lbCount);
    status->addWidget(lbFree, 1);
    outer->addWidget(status);

    connect(btnScannen, &QPushButton::clicked, this, &TfrmSiteScanner::Scan);
    connect(btnSpeichern, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getSaveFileName(this, QString(), QString(), m_st.text(QStringLiteral("Filter")));
        if (!name.isEmpty())
            SaveList(name);
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(Button1, &QPushButton::clicked, this, [this] { ShowHelp(); });
    resize(560, 560);
    // applyLanguage uses the widgets created above, so it is registered after they exist.
    FollowLanguage(this, [this] { applyLanguage(); });
}

void TfrmSiteScanner::applyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    auto *form = m_content->findChild<QFormLayout *>();
    const char *labels[4] = {"lbURL", "lbDepth", "lbMaxPages", "lbThreads"};
    QWidget *fields[4] = {edURL, seDepth, seMaxPages, seThreads};
    for (int i = 0; i < 4; ++i)
        if (auto *label = qobject_cast<QLabel *>(form->labelForField(fields[i])))
            label->setText(m_st.text(QString::fromLatin1(labels[i])));
    findChild<QGroupBox *>(QStringLiteral("gbFollow"))->setTitle(m_st.text(QStringLiteral("gbFollow")));
    gbTags->setTitle(m_st.text(QStringLiteral("gbTags")));
    CheckBox1->setText(m_st.text(QStringLiteral("CheckBox1")));
    CheckBox2->setText(m_st.text(QStringLiteral("CheckBox2")));
    btnScannen->setText(m_st.text(QStringLiteral("btnScannen")));
    btnSpeichern->setText(m_st.text(QStringLiteral("btnSpeichern")));
    btnClose->setText(m_st.text(QStringLiteral("btnClose")));
    Button1->setText(m_st.text(QStringLiteral("Button1")));
    lbFound->setText(m_st.text(QStringLiteral("lbFound")));
    m_content->findChild<QLabel *>(QStringLiteral("lbLinks"))->setText(m_st.text(QStringLiteral("lbLinks")));
}

// Plain ASCII letters and digits plus a few signs. An umlaut is refused although QChar would call
// it a letter.
bool TfrmSiteScanner::AcceptsKey(QChar Key)
{
    const char16_t c = Key.unicode();
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
        || QStringView(u"$+-./:_~").contains(Key);
}

// Looks at single printable characters typed into the URL field. Backspace, arrows and shortcuts
// such as Ctrl+V carry no printable text and pass through. Returning true swallows the key before
// the line edit sees it.
bool TfrmSiteScanner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edURL && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.size() == 1 && text[0].isPrint() && !AcceptsKey(text[0])) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Called by the crawler with the number of addresses so far. Abort is the answer it reads back; it
// also stays true on later calls, since ScanAborted is reset just at the start of a scan.
void TfrmSiteScanner::ScannerProgress(int Count, bool &Abort)
{
    lbCount->setText(QString::number(Count));
    if (WaitDialogAborted) {
        ScanAborted = true;
        HideWaitDialog();
    }
    Abort = ScanAborted;
    if (Abort)
        AbortLinkChecks();
    else
        SetWaitText(m_st.text(QStringLiteral("ST_1")).arg(Count));
}

void TfrmSiteScanner::Scan()
{
    ShowWaitDialog(this, m_st.text(QStringLiteral("ST_2")), m_st.text(QStringLiteral("ST_3")), false, true);
    // Only the window's own controls are disabled: the wait box stays usable.
    m_content->setEnabled(false);
    ScanAborted = false;
    ListBox1->clear();
    // Abort works at once, also while no further URL arrives.
    QTimer watch;
    watch.setInterval(50);
    // The test of ScanAborted makes this stop the checks once, not at each tick. The wait box
    // itself is closed by ScannerProgress or at the end of Scan.
    connect(&watch, &QTimer::timeout, this, [this] {
        if (WaitDialogAborted && !ScanAborted) {
            ScanAborted = true;
            AbortLinkChecks();
        }
    });
    watch.start();

    TCrawlOptions options;
    options.Url = edURL->text();
    // From here on this URL counts as scanned, and leaving the window with it asks nothing.
    m_shown = options.Url;
    // Two bits, one for each box: both checked gives 3, the second alone gives 2.
    options.Flags = (CheckBox1->isChecked() ? 1 : 0) | (CheckBox2->isChecked() ? 2 : 0);
    // Each checked tag adds its own bit to the mask; with no box checked it stays 0.
    options.Tags = 0;
    for (int t = 0; t < kLinkTagCount; ++t)
        if (ckbTags[t]->isChecked())
            options.Tags |= LinkTagBit(TLinkTag(t));
    options.Threads = seThreads->value();
    options.MaxPages = seMaxPages->value();
    options.MaxDepth = seDepth->value();
    // Returns when the crawl has finished or was aborted. What it returns is listed in both cases.
    const QStringList found = CrawlSite(options, [this](int count, bool &abort) { ScannerProgress(count, abort); });
    watch.stop();

    ListBox1->addItems(found);
    btnSpeichern->setEnabled(!found.isEmpty());
    setWindowTitle(m_st.text(QStringLiteral("ST_4")).arg(found.size()));
    lbCount->setText(QString::number(found.size()));
    // The counterpart of the disabling at the start; an early return added above would leave the
    // window locked.
    m_content->setEnabled(true);
    HideWaitDialog();
}

// The question comes just for a URL that differs from the one offered or last scanned. Stay leaves
// the window open, Keep stores the text for the next scanner, and Discard closes without storing.
void TfrmSiteScanner::reject()
{
    const TypedValuesChoice choice = edURL->text() == m_shown
                                         ? TypedValuesChoice::Discard
                                         : askAboutTypedValues(m_st.text(QStringLiteral("KeepQuestion")));
    if (choice == TypedValuesChoice::Stay)
        return;
    if (choice == TypedValuesChoice::Keep)
        KeptURL = edURL->text();
    QDialog::reject();
}

// One address per line in UTF-8, with a line end after the last one too: rows a and b become "a",
// "b", each followed by a newline. On failure the reason is shown and false returned.
bool TfrmSiteScanner::SaveList(const QString &FileName)
{
    QStringList lines;
    for (int i = 0; i < ListBox1->count(); ++i)
        lines << ListBox1->item(i)->text();
    QString why;
    if (WriteFileAtomically(FileName, (lines.join(u'\n') + u'\n').toUtf8(), &why))
        return true;
    showError(m_st.text(QStringLiteral("SaveError")).arg(why));
    return false;
}

} // namespace vt
