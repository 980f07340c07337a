#pragma once

// Set-ups the tests of vendrel's windows share.
#include "common/dataroot.h"
#include "common/urlopener.h"
#include "editor/einlesen.h"
#include "editor/engine/editordatabase.h"
#include "editor/hauptformular.h"
#include "support/messagerecorder.h"
#include "support/tempdataroot.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QUrl>
#include <gtest/gtest.h>

namespace vt::test {

// vendrel's service list on a fresh data folder, its message boxes answered
// and what it would open in the browser recorded instead (a local file by
// its path, anything else by its address).
class VendrelWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SeedDataRoot(root.path()));
        UrlOpener::instance().setLauncher([this](const QUrl &url) {
            opened << (url.isLocalFile() ? url.toLocalFile() : url.toString());
            return true;
        });
        ASSERT_TRUE(window.FormShow());
    }
    void TearDown() override { UrlOpener::instance().setLauncher([](const QUrl &) { return false; }); }

    TempDataRoot root;
    MessageRecorder messages;
    QStringList opened;
    editor::TDatenmodul db;
    editor::TfrmHauptformular window{db};
};

// Leaves page as service nr's cached submission page, where fetching it
// would; false when it could not be written.
[[nodiscard]] inline bool cacheServicePage(int nr, const QByteArray &page)
{
    QFile cache(editor::TfrmEinlesen::CacheFilePath(nr));
    if (!cache.open(QIODevice::WriteOnly))
        return false;
    cache.write(page);
    return true;
}

// The service editor of window, opened on service nr with its cached page
// analysed, as "Analysieren" leaves it.
inline editor::TfrmEinlesen *analyseCachedPage(editor::TfrmHauptformular &window, int nr)
{
    editor::TfrmEinlesen *editor = window.Einlesen();
    editor->FormShow(nr);
    editor->HTMLEinlesenExecute();
    return editor;
}

} // namespace vt::test
