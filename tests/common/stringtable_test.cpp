/*
 * Checks the text tables built into the program as resources, then the rules by which a text and
 * its language are found, and last how Format fills in arguments. The table tests read each file
 * directly or through StringTable, which gives a text for a named language or for the one in
 * force. That language comes from the innermost living TextLanguage or else from the shared
 * LanguageDispatcher, so a test that switches the dispatcher sets it back to English.
 */
#include "common/format.h"
#include "common/stringtable.h"
#include "common/textcodec.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

using namespace vt;

// Every text of every window exists in English, German and French, and no
// identifier is given twice in one table.
TEST(StringTables, EveryRowHasThreeLanguages)
{
    QDirIterator it(QStringLiteral(":/strings"), {QStringLiteral("*.tsv")}, QDir::Files);
    int tables = 0;
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString content = decodeText(f.readAll());
        QStringList order;
        const auto rows = StringTable::parse(content, &order);
        // Each line that is neither blank nor a comment should yield one identifier. A smaller
        // order means that a row was a repeat of an earlier one.
        int lines = 0;
        for (const QString &line : content.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
                ++lines;
        EXPECT_EQ(order.size(), lines) << f.fileName().toStdString() << ": an identifier appears twice";
        for (auto r = rows.cbegin(); r != rows.cend(); ++r)
            for (const QString &text : r->texts)
                EXPECT_FALSE(text.isEmpty()) << f.fileName().toStdString() << " " << r.key().toStdString();
        ++tables;
    }
    // With no table found the loop would check nothing and still pass.
    EXPECT_GT(tables, 0);
}

// A window's title and the menu entry that opens it give it one name, and a
// message that sends the user somewhere names the place as the window does.
TEST(StringTables, TextsNameWindowsAndPlacesAsTheInterfaceDoes)
{
    // The mark for the keyboard shortcut is dropped, since a menu entry and a window title may
    // carry it in different places: "&Oui" is compared as "Oui".
    const auto shown = [](const char *table, const char *id, int language) {
        return StringTable(QString::fromLatin1(table)).text(QString::fromLatin1(id), language).remove(QLatin1Char('&')).trimmed();
    };
    for (const int language : {LangEnglish, LangGerman, LangFrench}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(shown("hauptformular", "ExtrasExpressMultianmeldung", language), shown("expressmulti", "Caption", language));
        EXPECT_EQ(shown("hauptformular", "ExtrasDetailMultiAnmeldung", language), shown("detailmulti", "Caption", language));
        const QString detailsSection = QLatin1Char('\'') + shown("hauptformular", "aGeheZuKenndaten", language) + QLatin1Char('\'');
        EXPECT_TRUE(shown("suchdienste", "ST_44", language).contains(detailsSection))
            << shown("suchdienste", "ST_44", language).toStdString();
    }
}

TEST(StringTables, EscapesAndFallbacks)
{
    QStringList order;
    // Real tabs part the columns, and escapes are resolved afterwards: backslash n in row A
    // becomes a line break, backslash t a tab inside the text, and a double backslash a single
    // one. Row B has one text only and is still listed.
    const auto rows = StringTable::parse(QStringLiteral("# c\nA\tone\\ntwo\tx\\ty\t\\\\\nB\tonly\n"), &order);
    EXPECT_EQ(order, QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(rows[QStringLiteral("A")].texts[0], QStringLiteral("one\ntwo"));
    EXPECT_EQ(rows[QStringLiteral("A")].texts[1], QStringLiteral("x\ty"));
    EXPECT_EQ(rows[QStringLiteral("A")].texts[2], QStringLiteral("\\"));
    // Without a table, text() returns the identifier itself, so a window shows something that can
    // be looked up.
    const StringTable missing(QStringLiteral("no-such-table"));
    EXPECT_EQ(missing.text(QStringLiteral("ST_1")), QStringLiteral("ST_1"));
}

// A window's own language holds in its thread while it lives, nested ones
// included, and the interface language comes back after it, with no switch
// signalled meanwhile.
TEST(StringTables, AWindowsOwnLanguageHoldsWhileItLives)
{
    LanguageDispatcher &dispatcher = LanguageDispatcher::instance();
    dispatcher.setActiveLanguage(LangFrench);
    int switches = 0;
    // Connected after the switch to French, so that its signal is not counted.
    const QMetaObject::Connection counting =
        QObject::connect(&dispatcher, &LanguageDispatcher::languageChanged, [&] { ++switches; });
    const StringTable table(QStringLiteral("global"));
    const auto yes = [&] { return table.text(QStringLiteral("BtnYes")); };
    EXPECT_EQ(yes(), QStringLiteral("&Oui"));
    {
        const TextLanguage german(LangGerman);
        EXPECT_EQ(yes(), QStringLiteral("&Ja"));
        {
            const TextLanguage english(LangEnglish);
            EXPECT_EQ(yes(), QStringLiteral("&Yes"));
            EXPECT_EQ(TextLanguage::current(), LangEnglish);
        }
        EXPECT_EQ(yes(), QStringLiteral("&Ja"));
    }
    EXPECT_EQ(yes(), QStringLiteral("&Oui"));
    // 0 means that no TextLanguage is alive in this thread; the interface language, still French
    // here, is not reported.
    EXPECT_EQ(TextLanguage::current(), 0);
    EXPECT_EQ(switches, 0);
    QObject::disconnect(counting);
    // The dispatcher outlives this test, and others compare English texts.
    dispatcher.setActiveLanguage(LangEnglish);
}

TEST(Format, Directives)
{
    EXPECT_EQ(Format(QStringLiteral("%s of %s bytes"), 5, 10), QStringLiteral("5 of 10 bytes"));
    // Arguments are used in order and "%%" takes none. A text given to "%5.2f" goes in as it is,
    // and a "%s" inside an argument is not filled in again.
    EXPECT_EQ(Format(QStringLiteral("%d%% %5.2f %s"), 3, QStringLiteral("x"), QStringLiteral("%s")),
              QStringLiteral("3% x %s"));
    // A directive without an argument becomes empty, while a single percent sign at the end stays.
    EXPECT_EQ(Format(QStringLiteral("a %s b %d"), QStringLiteral("1")), QStringLiteral("a 1 b "));
    EXPECT_EQ(Format(QStringLiteral("100%")), QStringLiteral("100%"));
}
