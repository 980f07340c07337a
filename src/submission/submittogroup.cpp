/*
 * A group box with two radio buttons and a file edit with a browse button that belong to the
 * second one. A click is only reported through itemClicked(); after the constructor nothing here
 * calls EnableFileFor(), so the owner has to do it when the choice changes. The texts come from
 * the owner as well, through ApplyTexts() and SetBrowseTexts().
 */
#include "submission/submittogroup.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vt {

TSubmitToGroup::TSubmitToGroup(QWidget *parent)
    : QGroupBox(parent)
{
    Items[0] = new QRadioButton(this);
    Items[1] = new QRadioButton(this);
    m_fileLabel = new QLabel(this);
    FileEdit = new QLineEdit(this);
    BrowseButton = new QPushButton(this);
    m_fileLabel->setBuddy(FileEdit);
    auto *layout = new QGridLayout(this);
    layout->addWidget(Items[0], 0, 0, 1, 3);
    layout->addWidget(Items[1], 1, 0, 1, 3);
    layout->addWidget(m_fileLabel, 2, 0);
    layout->addWidget(FileEdit, 2, 1);
    layout->addWidget(BrowseButton, 2, 2);
    EnableFileFor(0);
    // clicked is sent for user input, not for setChecked(), so ClearChoice() emits no itemClicked.
    connect(Items[0], &QRadioButton::clicked, this, [this] { emit itemClicked(0); });
    connect(Items[1], &QRadioButton::clicked, this, [this] { emit itemClicked(1); });
    connect(BrowseButton, &QPushButton::clicked, this, &TSubmitToGroup::BrowseForFile);
}

int TSubmitToGroup::SelectedItem() const
{
    return Items[0]->isChecked() ? 0 : Items[1]->isChecked() ? 1 : -1;
}

void TSubmitToGroup::ClearChoice()
{
    for (QRadioButton *button : Items) {
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
        // off for that moment.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
}

void TSubmitToGroup::EnableFileFor(int item)
{
    FileEdit->setEnabled(item == 1);
    BrowseButton->setEnabled(item == 1);
}

QString TSubmitToGroup::SelectionFile() const
{
    return FileEdit->text();
}

void TSubmitToGroup::ApplyTexts(const QString &title, const QString &item0, const QString &item1,
                                const QString &fileLabel, const QString &browse)
{
    setTitle(title);
    Items[0]->setText(item0);
    Items[1]->setText(item1);
    m_fileLabel->setText(fileLabel);
    BrowseButton->setText(browse);
}

void TSubmitToGroup::SetBrowseTexts(const QString &title, const QString &filter)
{
    m_browseTitle = title;
    m_browseFilter = filter;
}

void TSubmitToGroup::BrowseForFile()
{
    const QString file = QFileDialog::getOpenFileName(this, m_browseTitle, QString(), m_browseFilter);
    // An empty name means the dialog was cancelled; the old path stays.
    if (!file.isEmpty())
        FileEdit->setText(file);
}

} // namespace vt
