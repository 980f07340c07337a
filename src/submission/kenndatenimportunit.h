#pragma once

#include "common/stringtable.h"
#include "ui/stddialogfeldunit.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vt {

class IKenndatenHost;
class tfrmkenndaten;

// Reads a website's details from a text file (42 lines from a chosen start
// line) into a new project.
class tfrmkenndatenimport : public TfrmVTDialogfeld
{
    Q_OBJECT
public:
    tfrmkenndatenimport(IKenndatenHost *host, tfrmkenndaten *page, QWidget *parent = nullptr);

    // Asks for the file and imports it.
    void Button1Click();
    // Imports the file: a new project gets the details only when every
    // field could be read (or was left empty as the user chose); otherwise
    // the current project stays as it was. True when imported.
    bool ImportFile(const QString &fileName);

    QLineEdit *edZeile;
    QGroupBox *rgFehler;
    QRadioButton *rbAbbrechen;
    QRadioButton *rbLeer;
    QPushButton *Button1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ApplyLanguage();
    // The start line, or 0 when nothing is to be done.
    int StartLine();

    IKenndatenHost *m_host;
    tfrmkenndaten *m_page;
    StringTable m_st{QStringLiteral("kenndatenimport")};
    QLabel *m_lblZeile;
};

// The main window's "Import details" command.
void ImportWebsiteDetails(QWidget *parent, IKenndatenHost *host, tfrmkenndaten *page);

} // namespace vt
