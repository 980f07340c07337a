#pragma once

// The embedded browser as its tests drive it: a window of 800 by 600, shown,
// and scripts run on its page.
#include "ui/embeddedbrowser.h"

#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

#include <memory>

namespace vt::test {

// How long a page may take to load, or a script to answer.
inline constexpr int kBrowserWait = 15000;

// Each test starts with a browser shown; it is closed before anything the
// test itself set up for it goes.
class BrowserTest : public ::testing::Test
{
protected:
    void SetUp() override { newBrowser(); }
    void TearDown() override { browser.reset(); }

    // A fresh browser in place of the one before.
    void newBrowser()
    {
        browser = std::make_unique<TEmbeddedBrowser>();
        browser->resize(800, 600);
        browser->show();
    }

    // What function(argument) gives on the page; a call that does not end in
    // time fails the test.
    QVariant eval(const QString &function, const QJsonValue &argument = QJsonValue())
    {
        QVariant result;
        EXPECT_TRUE(browser->CallScript(function, argument, &result, kBrowserWait));
        return result;
    }

    std::unique_ptr<TEmbeddedBrowser> browser;
};

} // namespace vt::test
