#include "editor/kategoriendialog.h"

#include "common/messages.h"
#include "editor/editform.h"
#include "editor/vendrelhelp.h"
#include "ui/leaveasking.h"
#include "ui/tabkeys.h"
#include "ui/toolbarkeys.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace vt::editor {

namespace {

bool confirmIrreversible()
{
    return askUser(MsgType::Information, QStringLiteral("Dieser Vorgang kann nicht widerrufen werden, trotzdem weiter?"),
                   MsgYes | MsgNo, MsgNo)
        == MsgYes;
}

} // namespace

TKategorienDialog::TKategorienDialog(CategoryMapping &mapping, KeywordStore &keywords, TEditForm *editor, QWidget *parent)
    : QDialog(parent)
    , m_mapping(mapping)
    , m_keywords(keywords)
    , m_editor(editor)
    , m_valueModel(new QStringListModel(mapping.OptionValues(), this))
    , m_textModel(new QStringListModel(mapping.OptionTexts(), this))
{
    setWindowTitle(QStringLiteral("Kategorien zuweisen"));
    resize(939, 747);
    auto *layout = new QVBoxLayout(this);
    auto *tools = new QToolBar;
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addAction(QStringLiteral("&Schätzen"), this, &TKategorienDialog::SchaetzenExecute)
        ->setToolTip(QStringLiteral("Versucht anhand der Bezeichnungen die Kategorien zu schätzen"));
    tools->addAction(QStringLiteral("A&llg. Kategorien"), this, &TKategorienDialog::KategorienSetzenExecute)
        ->setToolTip(QStringLiteral("Öffnet ein Dialogfeld, aus dem Sie allg. Kategorien angeben und setzen können"));
    tools->addAction(QStringLiteral("In Schätzung ü&bernehmen"), this, &TKategorienDialog::DatenInSchaetzungExecute)
        ->setToolTip(QStringLiteral("Übernimmt die aktuellen Daten in die Schätzung-Datei"));
    tools->addAction(QStringLiteral("Schätzung b&earbeiten"), this, &TKategorienDialog::SchaetzungBearbeitenExecute)
        ->setToolTip(QStringLiteral("Erlaubt es die Datei mit Schätzungen zu bearbeiten"));
    tools->addSeparator();
    tools->addWidget(new QLabel(QStringLiteral(" Nr. ")));
    NrEdit = new QLineEdit;
    NrEdit->setMaximumWidth(60);
    NrEdit->setReadOnly(true);
    tools->addWidget(NrEdit);
    MakeToolBarKeyboardReady(tools);
    layout->addWidget(tools);
    Table = new QTableWidget(int(m_mapping.Entries().size()), 4);
    Table->setHorizontalHeaderLabels({QStringLiteral("Nr."), QStringLiteral("Kategorie in Veltrane!"),
                                      QStringLiteral("Wert im Formular"), QStringLiteral("Anzeige im Formular")});
    Table->verticalHeader()->hide();
    Table->setColumnWidth(0, 40);
    Table->setColumnWidth(1, 282);
    Table->setColumnWidth(2, 295);
    Table->horizontalHeader()->setStretchLastSection(true);
    KeepTabOutOfGrid(Table);
    Table->installEventFilter(this);
    layout->addWidget(Table, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(Table, &QTableWidget::currentCellChanged, this, [this](int row) {
        const TCategoryEntry entry = m_mapping.Entries().value(row);
        NrEdit->setText(entry.Number ? QString::number(entry.Number) : QString());
        if (!entry.Name.isEmpty() && QApplication::clipboard())
            QApplication::clipboard()->setText(entry.Name);
    });
    fillTable();
    m_shown = m_mapping.Values();
    InstallHelpKey(this, kHelpCategories);
}

void TKategorienDialog::reject()
{
    LeaveAskingAboutChanges(this, m_mapping.Values() != m_shown,
                            QStringLiteral("Sollen die geänderten Zuordnungen der Kategorien übernommen werden?"));
}

bool TKategorienDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Return on a row opens its choice of value (or of text, from that column).
    if (watched != Table || event->type() != QEvent::KeyPress || !Table->hasFocus())
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const int row = Table->currentRow();
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || row < 0)
        return QDialog::eventFilter(watched, event);
    if (auto *box = qobject_cast<QComboBox *>(Table->cellWidget(row, Table->currentColumn() == 3 ? 3 : 2))) {
        box->setFocus(Qt::OtherFocusReason);
        box->showPopup();
    }
    return true;
}

void TKategorienDialog::fillTable()
{
    for (int row = 0; row < m_mapping.Entries().size(); ++row)
        fillRow(row);
}

void TKategorienDialog::fillRow(int row)
{
    const TCategoryEntry &entry = m_mapping.Entries().at(row);
    auto item = [](const QString &text) {
        auto *i = new QTableWidgetItem(text);
        i->setFlags(i->flags() & ~Qt::ItemIsEditable);
        return i;
    };
    Table->setItem(row, 0, item(QString::number(entry.Number)));
    Table->setItem(row, 1, item(entry.Name));
    for (int column : {2, 3}) {
        auto *box = qobject_cast<QComboBox *>(Table->cellWidget(row, column));
        if (!box) {
            box = new QComboBox;
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setModel(column == 2 ? m_valueModel : m_textModel);
            // The table is one stop of Tab, not 292: Return on a row opens
            // its choice, and a choice leads back to the table.
            box->setFocusPolicy(Qt::ClickFocus);
            connect(box, &QComboBox::activated, this, [this, row](int index) {
                ChooseOption(row, index);
                Table->setFocus(Qt::OtherFocusReason);
            });
            Table->setCellWidget(row, column, box);
        }
        // The value column shows the chosen value, the text column the chosen
        // text; a stored value the field no longer offers has no text.
        const QStringList &options = column == 2 ? m_mapping.OptionValues() : m_mapping.OptionTexts();
        const QString &shown = column == 2 ? entry.OptionValue : entry.OptionText;
        const bool atIndex = entry.OptionIndex >= 0 && entry.OptionIndex < options.size()
                             && options.at(entry.OptionIndex) == shown;
        int index = atIndex ? entry.OptionIndex : -1;
        if (index < 0 && !shown.isEmpty())
            index = int(options.indexOf(shown));
        if (index >= 0) {
            box->setEditable(false);
            box->setCurrentIndex(index);
        } else if (column == 2 && !shown.isEmpty()) {
            // A stored value the field does not offer (marked "#") stays visible.
            box->setEditable(true);
            box->setCurrentIndex(-1);
            box->setEditText(shown);
        } else {
            box->setEditable(false);
            box->setCurrentIndex(-1);
        }
    }
}

void TKategorienDialog::ChooseOption(int row, int index)
{
    m_mapping.ChooseOption(row + 1, index);
    fillRow(row);
}

void TKategorienDialog::SchaetzenExecute()
{
    if (!confirmIrreversible())
        return;
    m_mapping.Estimate(m_keywords.Keywords());
    fillTable();
}

void TKategorienDialog::KategorienSetzenExecute()
{
    TfrmKatSetzen dialog(m_mapping.OptionTexts(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_mapping.ApplyGroups(dialog.Choices());
    fillTable();
}

void TKategorienDialog::DatenInSchaetzungExecute()
{
    if (!confirmIrreversible())
        return;
    m_mapping.Learn(m_keywords.Keywords());
}

void TKategorienDialog::SchaetzungBearbeitenExecute()
{
    bool ok = false;
    const int number = NrEdit->text().toInt(&ok);
    if (!ok) {
        showInformation(QStringLiteral("Bitte zuerst in der Tabelle die Kategorie wählen, deren Schätzung bearbeitet "
                                       "werden soll."));
        return;
    }
    if (!m_editor)
        return;
    // Unsaved learning goes to the file first, so the editor shows it.
    QString failed;
    if (!m_keywords.Save(&failed))
        showError(failed);
    m_editor->LoadFile(m_keywords.FilePath(number));
    m_editor->exec();
    QString error;
    if (!m_keywords.Reload(number, &error))
        showError(error);
}

TfrmKatSetzen::TfrmKatSetzen(const QStringList &optionTexts, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Allgemeine Kategorien setzen"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // The groups' labels with their Alt letters, in group order.
    const QStringList labels = {QStringLiteral("&Allgemeine Kategorie"), QStringLiteral("&Computing"),
                                QStringLiteral("&Business"),             QStringLiteral("&Entertainment"),
                                QStringLiteral("&Media"),                QStringLiteral("&Internet"),
                                QStringLiteral("E&ducation"),            QStringLiteral("&Government"),
                                QStringLiteral("&Health")};
    for (const TCategoryGroup &group : GeneralCategoryGroups()) {
        auto *box = new QComboBox;
        box->setObjectName(QLatin1String(group.BoxName));
        box->addItems(optionTexts);
        box->setCurrentIndex(-1);
        box->setMinimumWidth(240);
        form->addRow(labels.value(Boxes.size(), QLatin1String(group.Label)), box);
        Boxes.append(box);
    }
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abb&ruch"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    InstallHelpKey(this, kHelpCategories);
}

QList<int> TfrmKatSetzen::Choices() const
{
    QList<int> choices;
    for (QComboBox *box : Boxes)
        choices.append(box->currentIndex());
    return choices;
}

} // namespace vt::editor
