// Dating the services a run submitted to.
#include "submission/engine/submittedservices.h"

#include "data/projectdata.h"
#include "servicepagefixture.h"

using namespace vt;

namespace {

class SubmittedServicesTest : public test::ServicesTest
{
};

// Fills the new entry through the reference that Add() returns, so the name and Details are set
// inside status itself.
void add(TStatusbericht &status, const QString &name, int nr, int code)
{
    TStatusberichtItem &item = status.Add();
    item.Suchdienst = name;
    item.Details.EngineNr = nr;
    item.Details.Fehlercode = code;
}

} // namespace

TEST_F(SubmittedServicesTest, DatesSubmittedServicesByNumberAndReportsMissingOnesInOneMessage)
{
    TStatusbericht status;
    add(status, QStringLiteral("Alpha"), 1, 200);
    add(status, QStringLiteral("Gone"), 99, 302);   // no longer in the table
    add(status, QStringLiteral("Beta"), 2, 404);    // failed
    add(status, QStringLiteral("Delta"), 4, 0);     // manual submission
    add(status, QStringLiteral("Eps"), 5, -1);      // time-out
    add(status, QStringLiteral("Gamma"), 3, 399);
    add(status, QStringLiteral("eta"), 6, 200);     // the number counts, not the name
    add(status, QStringLiteral("Lost"), 98, 200);   // no longer in the table either
    add(status, QStringLiteral("Gone"), 99, 200);   // the same missing service again
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 30));
    // Taken by value before the call, so the later comparison shows that the failed submission,
    // code 404, left the record's date as it was.
    const std::optional<ServiceRecord> betaBefore = module.Service(2);

    // Four of the nine entries count: codes 200, 399, 0 and 200 for numbers 1, 3, 4 and 6, while
    // 404 and -1 do not.
    EXPECT_EQ(MarkSubmittedServices(module, status, now), 4);

    for (int nr : {1, 3, 4, 6})
        EXPECT_EQ(module.Service(nr)->ZuletztRegistriert, now) << nr;
    EXPECT_EQ(module.Service(2)->ZuletztRegistriert, betaBefore->ZuletztRegistriert);
    EXPECT_FALSE(module.Service(5)->ZuletztRegistriert == now);
    // Number 7 has no entry in status, so its date must stay unset.
    EXPECT_FALSE(module.Service(7)->ZuletztRegistriert.isValid());
    // Numbers 99, 98 and 99 again give one message that counts two services, named in order of
    // first appearance.
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], QStringLiteral("2 submitted services are no longer in the database and were not "
                                                "dated: Gone, Lost\nNon-critical error! Error no. 399501"));
    EXPECT_EQ(messages.types[0], MsgType::Error);
}
