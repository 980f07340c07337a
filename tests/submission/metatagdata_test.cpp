/*
 * Checks how TMetaTagData guards its file name and its controls, and how it carries values between
 * the controls and a file. Controls owns a set of widgets, and bind hands their addresses to a
 * data object, so the widgets must exist for as long as that object uses them. One test walks
 * through the refusals in turn; the other saves from one set of widgets and loads into a second,
 * untouched set, then clears the data.
 */
#include "submission/metatagdata.h"

#include "common/stringtable.h"
#include "support/messagerecorder.h"
#include "support/tempdataroot.h"
#include "ui/datebox.h"
#include "ui/vtkategorien.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// The ten controls of a META-tag page.
struct Controls {
    QLineEdit author, publisher, copyright;
    QPlainTextEdit keywords, description;
    TVTKategorien topic;
    QComboBox audience, pageType, robots;
    TDateBox expires;

    Controls()
    {
        // An editable combo box takes free text. Without this, setCurrentText("All") would have no
        // effect, because the list has no such entry.
        for (QComboBox *combo : {&audience, &pageType})
            combo->setEditable(true);
        // The order matters: the round trip selects by index, and index 2 is "NOINDEX,FOLLOW".
        robots.addItems({"INDEX,FOLLOW", "INDEX,NOFOLLOW", "NOINDEX,FOLLOW", "NOINDEX,NOFOLLOW"});
    }
    void bind(TMetaTagData &data)
    {
        data.MTauthor = &author;
        data.MTpublisher = &publisher;
        data.MTcopyright = &copyright;
        data.MTkeywords = &keywords;
        data.MTdescription = &description;
        data.MTpagetopic = &topic;
        data.MTaudience = &audience;
        data.MTpagetype = &pageType;
        data.MTrobots = &robots;
        data.MTexpiresInfo = &expires;
    }
};

} // namespace

TEST(MetaTagData, FileNameAndRefusals)
{
    test::TempDataRoot root;
    TMetaTagData data;
    QString error;
    EXPECT_FALSE(data.SaveToFile(&error));
    EXPECT_EQ(error, "No file name given!");
    EXPECT_FALSE(data.LoadFromFile(&error));
    EXPECT_EQ(error, "No file name given!");

    // The extension is accepted in any mix of case, here ".MtG".
    ASSERT_TRUE(data.SetFileName(root.filePath("a.MtG")));
    // The refusals speak the interface language.
    const struct {
        int language;
        const char *expected;
    } languages[] = {{LangEnglish, "The file name extension must be \".MTG\"!"},
                     {LangGerman, "Die Dateierweiterung muss \".MTG\" sein!"},
                     {LangFrench, "L'extension du nom de fichier doit être \".MTG\" !"}};
    for (const auto &l : languages) {
        LanguageDispatcher::instance().setActiveLanguage(l.language);
        EXPECT_FALSE(data.SetFileName(root.filePath("a.txt"), &error));
        EXPECT_EQ(error, QString::fromUtf8(l.expected));
    }
    // The active language belongs to a shared instance, so it is set back before the English
    // messages below are compared.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    // The three refused names have left the earlier one in place.
    EXPECT_EQ(data.FileName(), root.filePath("a.MtG"));

    Controls c;
    c.bind(data);
    {
        // A control that goes away is forgotten, and saving names the first missing one.
        auto *author = new QLineEdit;
        data.MTauthor = author;
        delete author;
    }
    EXPECT_FALSE(data.SaveToFile(&error));
    EXPECT_EQ(error, "EditName field is not assigned!");
    // With the author bound again, the expiry box is the only control missing, so the error must
    // name that one.
    data.MTauthor = &c.author;
    data.MTexpiresInfo = nullptr;
    EXPECT_FALSE(data.SaveToFile(&error));
    EXPECT_EQ(error, "TDateBox field is not assigned!");
}

TEST(MetaTagData, ControlsThroughAFileAndBack)
{
    test::TempDataRoot root;
    // Stands in for the user during the test; with no answers queued, a question would get its
    // default button instead of waiting.
    test::MessageRecorder messages;
    TMetaTagData data;
    Controls c;
    c.bind(data);
    ASSERT_TRUE(data.SetFileName(root.filePath("site.mtg")));
    c.author.setText("Anna");
    c.keywords.setPlainText("cars\nboats");
    c.topic.SetSprache(TVTKategorien::LP_Englisch);
    c.topic.SetKategorieID(12);
    c.audience.setCurrentText("All");
    c.robots.setCurrentIndex(2);
    c.expires.SetItemIndex(TLastInfo::ExpiresOnDate);
    c.expires.SetDate(QDate(2004, 10, 9));
    QString error;
    ASSERT_TRUE(data.SaveToFile(&error)) << error.toStdString();

    TMetaTagData other;
    // These widgets start without the values set above, so what they show after loading must have
    // come through the file.
    Controls d;
    d.bind(other);
    ASSERT_TRUE(other.SetFileName(data.FileName()));
    EXPECT_TRUE(other.LoadFromFile(&error));
    EXPECT_EQ(d.author.text(), "Anna");
    EXPECT_EQ(d.keywords.toPlainText(), "cars boats"); // list lines are joined in the tag
    // Category 12 in English; this second control was given neither the language nor the number.
    EXPECT_EQ(d.topic.text(), "Imaging");
    EXPECT_EQ(d.audience.currentText(), "All");
    EXPECT_EQ(d.robots.currentIndex(), 2);
    EXPECT_EQ(d.expires.ItemIndex(), TLastInfo::ExpiresOnDate);
    EXPECT_EQ(d.expires.Date(), QDate(2004, 10, 9));
    EXPECT_TRUE(messages.texts.isEmpty());

    other.Clear();
    EXPECT_TRUE(other.FileName().isEmpty());
    EXPECT_TRUE(other.Values().Author.isEmpty());
    EXPECT_EQ(other.Values().Robots, TLastInfo::RobotsNone);
    EXPECT_EQ(other.Values().ExpiresKind, TLastInfo::ExpiresOnDate); // the expiry stays
}
