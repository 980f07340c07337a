#pragma once

#include <QGroupBox>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vt {

// The "submit to" choice of both multiple-submission windows: the search
// engines that allow automatic submission (item 0) or the services of a
// selection file (item 1, with the file's edit and browse button).
class TSubmitToGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TSubmitToGroup(QWidget *parent = nullptr);

    // The item chosen, -1 for none.
    int SelectedItem() const;
    // Takes the choice back (no item chosen).
    void ClearChoice();
    // The file edit and its button are usable only for item 1.
    void EnableFileFor(int item);
    QString SelectionFile() const;

    void ApplyTexts(const QString &title, const QString &item0, const QString &item1, const QString &fileLabel,
                    const QString &browse);
    // Title and filter ("Name (*.suc);;All files (*)") of the browse dialog.
    void SetBrowseTexts(const QString &title, const QString &filter);
    void BrowseForFile();

    QRadioButton *Items[2];
    QLineEdit *FileEdit;
    QPushButton *BrowseButton;

signals:
    // The user clicked item 0 or 1.
    void itemClicked(int item);

private:
    QLabel *m_fileLabel;
    QString m_browseTitle;
    QString m_browseFilter;
};

} // namespace vt
