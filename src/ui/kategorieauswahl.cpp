/*
 * Lists the category names of one language column and narrows them while the user types. The
 * list's rows are replaced only in SetItems, which sorts them first; both the full list and a
 * filtered one go through it. The names are fetched anew for each refill, so a filter works on the
 * whole set and not on rows an earlier filter left. The quick search changes no rows, it only
 * moves the current one.
 */
#include "ui/kategorieauswahl.h"

#include "common/lists.h"
#include "ui/helpkey.h"
#include "ui/helptopic.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt {

namespace {
constexpr int kHelpContext = 23;

// The names come in the order of CategoryIds(); sorting is left to SetItems.
QStringList categoryNames(int column)
{
    QStringList names;
    for (int id : CategoryIds())
        names << CategoryName(id, column);
    return names;
}
} // namespace

TfrmKategorieAuswahl::TfrmKategorieAuswahl(int sprache, QWidget *parent)
    : QDialog(parent)
    , m_sprache(sprache)
{
    setObjectName(QStringLiteral("frmKategorieAuswahl"));
    resize(356, 557);

    lblSchnellsuche = new QLabel(this);
    edtSchnellsuche = new QLineEdit(this);
    lblSchnellsuche->setBuddy(edtSchnellsuche);
    grpAnzeige = new QGroupBox(this);
    chkBoxFiltern = new QCheckBox(grpAnzeige);
    edtFilter = new QLineEdit(grpAnzeige);
    // Matches the unchecked box; chkBoxFilternClick keeps the two in step from here on.
    edtFilter->setEnabled(false);
    chkLstKategorien = new QListWidget(this);
    btnOK = new QPushButton(this);
    btnAbbruch = new QPushButton(this);
    btnHilfe = new QPushButton(this);
    btnOK->setDefault(true);

    auto *top = new QHBoxLayout;
    top->addWidget(lblSchnellsuche);
    top->addWidget(edtSchnellsuche, 1);
    auto *group = new QHBoxLayout(grpAnzeige);
    group->addWidget(chkBoxFiltern);
    group->addWidget(edtFilter, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {btnOK, btnAbbruch, btnHilfe}) {
        b->setFixedSize(75, 25);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grpAnzeige);
    layout->addWidget(chkLstKategorien, 1);
    layout->addLayout(buttons);

    connect(edtSchnellsuche, &QLineEdit::textChanged, this, &TfrmKategorieAuswahl::edtSchnellsucheChange);
    connect(chkBoxFiltern, &QCheckBox::clicked, this, &TfrmKategorieAuswahl::chkBoxFilternClick);
    connect(edtFilter, &QLineEdit::textChanged, this, &TfrmKategorieAuswahl::edtFilterChange);
    connect(chkLstKategorien, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAbbruch, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHilfe, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpContext); });
    MarkHelpButton(btnHilfe);

    FillAll();
    ApplyLanguage();
}

void TfrmKategorieAuswahl::ApplyLanguage()
{
    // The texts depend on the column alone, so one call from the constructor is enough and a
    // switch of the interface language does not touch them.
    const int language = InterfaceLanguageForColumn(m_sprache);
    const auto t = [&](const char *id) { return m_st.text(QLatin1String(id), language); };
    setWindowTitle(t("Caption"));
    lblSchnellsuche->setText(t("lblSchnellsuche"));
    grpAnzeige->setTitle(t("grpAnzeige"));
    chkBoxFiltern->setText(t("chkBoxFiltern"));
    btnOK->setText(t("btnOK"));
    btnAbbruch->setText(t("btnAbbruch"));
    btnHilfe->setText(t("btnHilfe"));
}

// The list is kept sorted in the column's language.
void TfrmKategorieAuswahl::SetItems(const QStringList &names)
{
    QStringList sorted = names;
    SortListNames(sorted, m_sprache);
    // Clearing drops the current row too, so a selection does not survive a refill.
    chkLstKategorien->clear();
    chkLstKategorien->addItems(sorted);
}

// A row count of kCategoryCount is taken to mean that the list is already complete; it then stays
// as it is, with its selection.
void TfrmKategorieAuswahl::FillAll()
{
    if (chkLstKategorien->count() == kCategoryCount)
        return;
    SetItems(categoryNames(m_sprache));
}

// Ignores case and selects the last row that starts with the text: with Abend, Alarm, Bild, typing
// "a" ends at row 1, Alarm. An empty text matches every row, so the last one is selected. Without
// a match the current row stays.
void TfrmKategorieAuswahl::edtSchnellsucheChange()
{
    const QString s = edtSchnellsuche->text().toUpper();
    int last = -1;
    for (int i = 0; i < chkLstKategorien->count(); ++i)
        if (chkLstKategorien->item(i)->text().toUpper().startsWith(s))
            last = i;
    if (last >= 0)
        chkLstKategorien->setCurrentRow(last);
}

// The filter text is kept while the box is off, so checking it again applies the old text at once.
void TfrmKategorieAuswahl::chkBoxFilternClick()
{
    if (chkBoxFiltern->isChecked()) {
        edtFilterChange();
        edtFilter->setEnabled(true);
    } else {
        FillAll();
        edtFilter->setEnabled(false);
    }
}

// Finds the text anywhere in a name, ignoring case. An empty filter shows all names.
void TfrmKategorieAuswahl::edtFilterChange()
{
    const QString filter = edtFilter->text();
    if (filter.isEmpty()) {
        FillAll();
        return;
    }
    QStringList matches;
    for (const QString &name : categoryNames(m_sprache))
        if (name.contains(filter, Qt::CaseInsensitive))
            matches << name;
    SetItems(matches);
}

} // namespace vt
