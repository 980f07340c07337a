#pragma once

#include "common/stringtable.h"
#include "ui/stddialogfeldunit.h"

class QLabel;

namespace vt {

class TVTURL;

// The about box: the program's picture, its versions and links to the support
// forum, the support and contact addresses, the maker's website and the
// translator's website. Every text is plain text; the links open through the
// program's URL opener only.
class TfrmAboutBox : public TfrmVTDialogfeld
{
    Q_OBJECT
public:
    explicit TfrmAboutBox(QWidget *parent = nullptr);

    QLabel *Bild;
    QLabel *LabelTitel, *LabelSlogan, *LabelVersionen, *LabelHersteller, *LabelCopyright;
    QLabel *LabelForum, *LabelSupport, *LabelKontakt, *LabelWebsite, *LabelUebersetzung;
    TVTURL *URLForum, *URLSupport, *URLKontakt, *URLWebsite, *URLSoft;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void ApplyLanguage();
    void fitLinks();

    StringTable m_st{QStringLiteral("aboutbox")};
};

} // namespace vt
