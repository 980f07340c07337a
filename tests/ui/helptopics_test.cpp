// Every help topic the program opens has its page: the test reads the
// sources for the topic numbers the code hands to the help (so a new window
// or hint cannot slip by without its page) and looks each one up in every
// language the program's help speaks. vendrel's windows and help are German.
#include "common/stringtable.h"
#include "support/tempdataroot.h"
#include "ui/helptopic.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace vt;

namespace {

struct Source {
    QString path;
    QString text;
};

QList<Source> readSources()
{
    QList<Source> sources;
    QDirIterator it(QStringLiteral(VT_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            sources.append({file.fileName(), QString::fromUtf8(file.readAll())});
    }
    return sources;
}

// The numbers a constant or a table of that name holds, wherever it is defined.
QList<int> definedNumbers(const QList<Source> &sources, const QString &name)
{
    const QRegularExpression single(QStringLiteral("\\b%1\\s*=\\s*(\\d+)\\s*;").arg(name));
    const QRegularExpression table(QStringLiteral("\\b%1\\s*\\[\\s*\\d*\\s*\\]\\s*=\\s*\\{([^}]*)\\}").arg(name));
    QList<int> numbers;
    for (const Source &s : sources) {
        if (const auto m = single.match(s.text); m.hasMatch())
            numbers << m.captured(1).toInt();
        if (const auto m = table.match(s.text); m.hasMatch())
            for (const auto &n : QRegularExpression(QStringLiteral("\\d+")).globalMatch(m.captured(1)))
                numbers << n.captured(0).toInt();
    }
    return numbers;
}

// The help contexts of the hint table.
QList<int> hintTopics(const QList<Source> &sources)
{
    QList<int> numbers;
    const QRegularExpression row(QStringLiteral("\\{\\s*\"X_\\d+\",\\s*\"X_\\d+\",\\s*(\\d+),"));
    for (const Source &s : sources)
        for (const auto &m : row.globalMatch(s.text))
            numbers << m.captured(1).toInt();
    return numbers;
}

struct Topics {
    std::set<int> program; // opened in the interface language
    std::set<int> vendrel; // opened in German
    QStringList unknown;   // calls whose topic this test cannot tell
};

Topics collectTopics()
{
    const QList<Source> sources = readSources();
    Topics topics;
    // The ways the code names a topic to the help.
    const QRegularExpression programCall(QStringLiteral("\\b(?:ShowHelpTopic|SetHelpContext)\\(([^;]*)\\)\\s*;"));
    const QRegularExpression vendrelCall(
        QStringLiteral("\\b(?:ShowVendrelHelp\\(|InstallHelpKey\\(\\s*\\w+\\s*,)([^;]*)\\)\\s*;"));
    const QRegularExpression number(QStringLiteral("^\\d+$"));
    const QRegularExpression constant(QStringLiteral("^(k\\w+)(?:\\[.*\\])?$"));
    // Arguments that only pass on a topic named elsewhere: the window's own
    // context (set with SetHelpContext), a parameter, the hint table.
    const QStringList forwarded = {QStringLiteral("m_helpContext"), QStringLiteral("context"),
                                   QStringLiteral("contextId")};
    for (const Source &s : sources) {
        if (s.path.endsWith(QLatin1String("helptopic.cpp")) || s.path.endsWith(QLatin1String("vendrelhelp.cpp")))
            continue; // the help itself
        for (const auto *call : {&programCall, &vendrelCall}) {
            std::set<int> &into = call == &programCall ? topics.program : topics.vendrel;
            for (const auto &m : call->globalMatch(s.text)) {
                const QString argument = m.captured(1).trimmed();
                if (argument.startsWith(QLatin1String("int ")))
                    continue; // a declaration
                if (number.match(argument).hasMatch()) {
                    into.insert(argument.toInt());
                } else if (const auto c = constant.match(argument); c.hasMatch()) {
                    const QList<int> values = definedNumbers(sources, c.captured(1));
                    if (values.isEmpty())
                        topics.unknown << s.path + QStringLiteral(": ") + argument;
                    into.insert(values.begin(), values.end());
                } else if (argument.endsWith(QLatin1String(".helpContext"))) {
                    const QList<int> values = hintTopics(sources);
                    into.insert(values.begin(), values.end());
                } else if (!forwarded.contains(argument)) {
                    topics.unknown << s.path + QStringLiteral(": ") + argument;
                }
            }
        }
    }
    return topics;
}

} // namespace

TEST(HelpTopics, EveryTopicTheCodeOpensHasItsPage)
{
    test::TempDataRoot root;
    const Topics topics = collectTopics();
    EXPECT_TRUE(topics.unknown.isEmpty()) << "help topics this test cannot read:\n"
                                          << topics.unknown.join(QLatin1Char('\n')).toStdString();
    // The windows and hints the test must find, as a check on the scan.
    for (int topic : {8, 40, 56, 71, 100, 115, 550, 2030, 3110})
        EXPECT_TRUE(topics.program.count(topic)) << topic;
    for (int topic : {10, 13, 14, 15})
        EXPECT_TRUE(topics.vendrel.count(topic)) << topic;

    const auto pageOf = [](int topic) {
        return topic == 0 ? QStringLiteral("index.htm") : QStringLiteral("%1.htm").arg(topic);
    };
    std::map<int, std::set<int>> wanted = {{LangEnglish, topics.program}, {LangGerman, topics.program},
                                           {LangFrench, topics.program}};
    wanted[LangGerman].insert(topics.vendrel.begin(), topics.vendrel.end());
    for (const auto &[language, set] : wanted)
        for (int topic : set)
            EXPECT_TRUE(HelpPagePath(topic, language).endsWith(QLatin1Char('/') + pageOf(topic)))
                << "topic " << topic << " has no page in language " << language;
}

// Each page is in its folder's language, and every link between pages leads
// to a page.
TEST(HelpTopics, PagesSpeakTheirLanguageAndTheirLinksLead)
{
    test::TempDataRoot root;
    const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        const QDir folder = QFileInfo(HelpPagePath(0, language)).dir();
        const QStringList pages = folder.entryList({QStringLiteral("*.htm")});
        EXPECT_GT(pages.size(), 40) << language;
        for (const QString &name : pages) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(file.readAll());
            EXPECT_TRUE(html.contains(QStringLiteral("<html lang=\"%1\"").arg(folder.dirName()))) << name.toStdString();
            for (const auto &m : link.globalMatch(html))
                EXPECT_TRUE(folder.exists(m.captured(1))) << name.toStdString() << " -> " << m.captured(1).toStdString();
        }
    }
}
