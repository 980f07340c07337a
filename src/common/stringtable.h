#pragma once

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QString>
#include <memory>

namespace vt {

// Interface languages: 1 English, 2 German, 3 French.
enum : int { LangEnglish = 1, LangGerman = 2, LangFrench = 3 };

// The program-wide language dispatcher. Every string table follows its active
// language; windows connect to languageChanged and refresh their texts. The
// default locale (QLocale()) follows it too, so that dates and numbers read
// in the language of the texts around them; it is set before windows hear
// of a switch.
class LanguageDispatcher : public QObject
{
    Q_OBJECT
public:
    static LanguageDispatcher &instance();

    int activeLanguage() const { return m_language; }
    // Values outside 1..3 select English.
    void setActiveLanguage(int language);
    // A program whose own windows speak one language whatever the active
    // one (vendrel: German) keeps the default locale at that language.
    void pinLocale(int language);

    // The locale of an interface language: English as in the United
    // Kingdom, German as in Germany, French as in France.
    static QLocale localeOf(int language);

signals:
    void languageChanged(int language);

private:
    LanguageDispatcher() = default;
    void applyLocale() const;
    int m_language = LangEnglish;
    int m_pinnedLocale = 0; // 0: the locale follows the active language
};

// While one lives, the texts of this thread speak its language instead of the
// interface language: StringTable::text(id) and the buttons of message boxes.
// For a window that speaks one language whatever the interface language is
// (vendrel's German windows, its English text editor), so that the reasons the
// shared readers and writers give fit its own sentences. They nest; nothing
// is signalled, so no window switches its texts meanwhile.
class TextLanguage
{
public:
    explicit TextLanguage(int language);
    ~TextLanguage();
    TextLanguage(const TextLanguage &) = delete;
    TextLanguage &operator=(const TextLanguage &) = delete;

    // The innermost living one's language in this thread; 0 when none lives.
    static int current();

private:
    int m_previous;
};

// One window's (or module's) texts in three languages, read from the resource
// ":/strings/<name>.tsv". Each row of that file is
//   id <TAB> English <TAB> German <TAB> French
// with "\n", "\t" and "\\" as escapes; lines starting with '#' are comments.
// A missing German or French text falls back to English; an unknown id gives
// the id itself, so a missing text is visible but never fatal.
class StringTable
{
public:
    explicit StringTable(const QString &name);

    // In the language of a living TextLanguage, else the interface language.
    QString text(const QString &id) const;
    QString text(const QString &id, int language) const;
    bool contains(const QString &id) const;
    QStringList ids() const;
    const QString &name() const { return m_name; }

    struct Row {
        QString texts[3];
    };
    // Parses the table format; exposed for tests and tools.
    static QHash<QString, Row> parse(const QString &content, QStringList *order = nullptr);

private:
    struct Data {
        QHash<QString, Row> rows;
        QStringList order;
    };
    static std::shared_ptr<const Data> load(const QString &name);

    QString m_name;
    std::shared_ptr<const Data> m_data;
};

} // namespace vt
