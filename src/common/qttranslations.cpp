#include "common/qttranslations.h"

#include "common/stringtable.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vt {

QtTranslations::QtTranslations(QObject *parent)
    : QObject(parent)
{
}

QtTranslations::~QtTranslations() = default;

bool QtTranslations::SetLanguage(int language)
{
    // The old texts go first: a language without a file falls back to
    // English, never to the language before.
    m_translator.reset();
    const char *file = language == LangGerman ? "qtbase_de" : language == LangFrench ? "qtbase_fr" : nullptr;
    if (!file)
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLatin1String(file), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator.get()))
        return false;
    m_translator = std::move(translator);
    return true;
}

void QtTranslations::FollowInterfaceLanguage()
{
    SetLanguage(LanguageDispatcher::instance().activeLanguage());
    connect(&LanguageDispatcher::instance(), &LanguageDispatcher::languageChanged, this,
            [this](int language) { SetLanguage(language); });
}

} // namespace vt
