#pragma once

#include "common/globvars.h"

#include <QTemporaryDir>

namespace vt::test {

// A fresh program folder for one test: ProgrammPfad and DatenPfad point into
// a temporary folder that is removed afterwards, and the settings take their
// defaults.
class TempDataRoot
{
public:
    TempDataRoot();
    ~TempDataRoot();

    QString path() const { return GlobaleVariablen.ProgrammPfad; }
    QString filePath(const QString &relative) const { return path() + relative; }

private:
    QTemporaryDir m_dir;
    TGlobaleVariablen m_saved;
};

} // namespace vt::test
