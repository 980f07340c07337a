#pragma once

#include <QObject>
#include <memory>

class QTranslator;

namespace vt {

// Qt's own texts (the file dialogs, the standard buttons of message boxes and
// button boxes, the print and font dialogs) in an interface language, from the
// translations installed with Qt. At most one language is installed at a time;
// English is Qt's own language and needs none.
class QtTranslations : public QObject
{
public:
    explicit QtTranslations(QObject *parent = nullptr);
    ~QtTranslations() override;

    // Puts the language's texts in place of those installed before. False
    // when Qt's file of that language is not installed (Qt then speaks
    // English).
    bool SetLanguage(int language);
    // Sets the interface language now and after every switch.
    void FollowInterfaceLanguage();

private:
    std::unique_ptr<QTranslator> m_translator;
};

// Qt's own texts in English while one of these lives, whatever language is
// installed: for a window that speaks English inside a program that speaks
// another (vendrel's text editor). What Qt makes or draws meanwhile (menus,
// key names, its dialogs) is English; windows already open keep their texts,
// as no language change is announced.
class QtTextsInEnglish
{
public:
    QtTextsInEnglish();
    ~QtTextsInEnglish();
    QtTextsInEnglish(const QtTextsInEnglish &) = delete;
    QtTextsInEnglish &operator=(const QtTextsInEnglish &) = delete;
};

} // namespace vt
