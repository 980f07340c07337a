#include "common/qttranslations.h"

#include "common/stringtable.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <atomic>

namespace vt {

namespace {

std::atomic<int> englishScopes {0};

// Consulted before the language's texts: while an English scope lives it
// answers every text with Qt's own (English) one.
class EnglishWhileAsked : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        return englishScopes.load() > 0 ? QString::fromUtf8(sourceText) : QString();
    }
};

EnglishWhileAsked &englishWhileAsked()
{
    static EnglishWhileAsked translator;
    return translator;
}

} // namespace

QtTextsInEnglish::QtTextsInEnglish()
{
    ++englishScopes;
}

QtTextsInEnglish::~QtTextsInEnglish()
{
    --englishScopes;
}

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
    // Asked first, so that an English window stays English in this language.
    QCoreApplication::removeTranslator(&englishWhileAsked());
    QCoreApplication::installTranslator(&englishWhileAsked());
    return true;
}

void QtTranslations::FollowInterfaceLanguage()
{
    SetLanguage(LanguageDispatcher::instance().activeLanguage());
    connect(&LanguageDispatcher::instance(), &LanguageDispatcher::languageChanged, this,
            [this](int language) { SetLanguage(language); });
}

} // namespace vt
