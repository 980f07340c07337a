#pragma once

#include "data/projectdata.h"
#include "submission/kenndatenhost.h"

#include <QStringList>

namespace vt::test {

// The main window as the details page and the import see it.
struct FakeKenndatenHost : IKenndatenHost {
    TVTProjectData project;
    QString description;
    QString status;
    int newProjects = 0;
    bool allowNew = true;

    TVTProjectData *CurrentProject() override { return &project; }
    void SetWndDescription(const QString &text) override { description = text; }
    void SetStatusText(const QString &text) override { status = text; }
    bool NewProject() override
    {
        if (!allowNew)
            return false;
        ++newProjects;
        project = TVTProjectData();
        return true;
    }
};

// A complete import file: every field in file order, the numbers behind a
// field number (language 39, site type 2, category 12, salutation 2, age 42,
// country 239).
inline QStringList ImportFixtureLines()
{
    QStringList lines = {"Fresh Vegetables", "http://www.example.com/", "Vegetables delivered",
                         "12 = 1999 was our first year"};
    for (int i = 1; i <= 15; ++i)
        lines << QStringLiteral("Key%1").arg(i);
    lines << "20=39" << "21 = 2" << "22= 12" << "Anna" << "Muster" << "25=2" << "Dr." << "27=42"
          << "Tom Web" << "tom@example.com" << "secret99" << "Muster GmbH" << "32 = 239" << "Bayern"
          << "Hauptstr. 1" << "80331" << QString::fromUtf8("M\xc3\xbcnchen") << "info@example.com" << "089 123"
          << "089 124" << "0170 1" << "0800 1" << "Vegetables  ";
    return lines;
}

} // namespace vt::test
