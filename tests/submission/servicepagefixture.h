#pragma once

#include "data/datenmodul.h"
#include "support/servicedbfixture.h"
#include "support/messagerecorder.h"
#include "support/tempdataroot.h"
#include "ui/detailerklaerungunit.h"

#include <gtest/gtest.h>

namespace vt::test {

// The seven services of the database fixture, with start and submission
// pages for Alpha (https), Beta (a javascript: address) and Gamma (http),
// in an open database module. Hints count as shown, so no hint dialog
// interrupts a test.
class ServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        makeServiceDatabase(StandardDatabaseFolder(), QString::fromLatin1(kFixtureServices) + QStringLiteral(R"(
UPDATE dba SET URL = 'https://alpha.example.com/', ManuellURL = 'https://alpha.example.com/add', Land = 'US' WHERE Nr = 1;
UPDATE dba SET URL = 'javascript:alert(1)', ManuellURL = 'file:///etc/passwd' WHERE Nr = 2;
UPDATE dba SET URL = 'http://gamma.example.org/', ManuellURL = 'http://gamma.example.org/submit' WHERE Nr = 3;
)"));
        UserFilter = ServiceFilter();
        savedHints = HintShownThisRun;
        HintShownThisRun.fill(true);
        ASSERT_TRUE(module.DataModuleCreate());
    }
    void TearDown() override
    {
        UserFilter = ServiceFilter();
        HintShownThisRun = savedHints;
    }

    QList<int> ticked() const
    {
        QList<int> out;
        for (const ServiceRecord &s : module.AllServices()) {
            if (s.Ausgewaehlt)
                out << s.Nr;
        }
        return out;
    }
    QList<int> listed() const
    {
        QList<int> out;
        for (const ServiceRecord &s : module.ListedServices())
            out << s.Nr;
        return out;
    }

    TempDataRoot root;
    MessageRecorder messages;
    tdatenmodul module;
    std::array<bool, kHintKindCount> savedHints{};
};

} // namespace vt::test
