// vendrel's messages are German whatever orvanta's language: the writer gives
// its reasons in German inside vendrel's German sentences, and the
// database's own English is told in German.
#include "common/safefile.h"
#include "common/stringtable.h"
#include "editor/engine/germanreasons.h"
#include "support/tempdataroot.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vt;
using namespace vt::editor;

// Each path fails for its own reason: one is a folder where a file should go, the other lies below
// a regular file, so its parent cannot be a folder. The text must come out the same under all
// three interface languages.
TEST(GermanReasons, AFailedSaveIsToldInGermanInEveryInterfaceLanguage)
{
    test::TempDataRoot root;
    const QString folder = root.filePath(QStringLiteral("a-folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString blocker = root.filePath(QStringLiteral("a-file"));
    {
        QFile file(blocker);
        // Opening for writing is enough to create the file, and the block closes it again.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString inFile = blocker + QStringLiteral("/page.html");
    struct Case {
        QString path;
        QString german;
    };
    const Case cases[] = {
        {folder, folder + QStringLiteral(" ist keine normale Datei (ein Ordner, ein Gerät, eine Pipe oder ein Socket) "
                                         "und wurde deshalb nicht ersetzt.")},
        {inFile, inFile + QStringLiteral(": der Ordner existiert nicht")},
    };
    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        for (const Case &c : cases) {
            QString error;
            {
                // The German setting lives only around the write and is made anew for each case,
                // while the active language stays as the loop set it.
                const TextLanguage german(LangGerman);
                ASSERT_FALSE(WriteFileAtomically(c.path, "<html>", &error));
            }
            EXPECT_EQ(error.toStdString(), c.german.toStdString()) << language;
        }
    }
    // The active language is shared, so the French of the last round must not carry over into
    // later tests.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

TEST(GermanReasons, TheDatabasesOwnEnglishIsToldInGerman)
{
    // A known message is replaced as a whole, including its English tail, while an unknown one
    // keeps its wording behind a German prefix.
    EXPECT_EQ(GermanDatabaseError(QStringLiteral("database or disk is full Unable to fetch row")),
              QStringLiteral("auf dem Datenträger ist nicht mehr genug Platz"));
    EXPECT_EQ(GermanDatabaseError(QStringLiteral("something new")), QStringLiteral("Datenbankfehler: something new"));
}
