#pragma once

#include "common/stringtable.h"

#include <QMainWindow>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;

namespace vt {

// The program's main window.
class TfrmHauptFormular : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmHauptFormular(QWidget *parent = nullptr);

    void SetTitle(const QString &fileName);
    // Brings the window (or its open dialog) to the front; a later start of
    // the program asks for this.
    void BringToFront();

    // Language items: 1 English, 2 German, 3 French.
    void ChooseLanguage(int language);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool FormCloseQuery();
    void FormClose();
    void ApplyLanguage();
    void createMenus();

    StringTable m_st{QStringLiteral("hauptformular")};
    QMenu *m_menuFile = nullptr;
    QMenu *m_menuLanguage = nullptr;
    QAction *m_exit = nullptr;
    QAction *m_languageItems[3] = {};
    QLabel *m_welcome = nullptr;
    QString m_fileName;
};

} // namespace vt
