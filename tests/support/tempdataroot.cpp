#include "support/tempdataroot.h"

#include "common/settingsstore.h"

#include <QDir>

namespace vt::test {

TempDataRoot::TempDataRoot()
    : m_saved(GlobaleVariablen)
{
    GlobaleVariablen.ProgrammPfad = m_dir.path() + QLatin1Char('/');
    GlobaleVariablen.DatenPfad = GlobaleVariablen.ProgrammPfad + QStringLiteral("DATEN/");
    GlobaleVariablen.PfadLetzterRTFBericht.clear();
    QDir().mkpath(GlobaleVariablen.DatenPfad);
    SetDefaultSettings();
    // Windows a test shows start quietly: no tip of the day pops up over them
    // (the tests of the tip switch it on themselves).
    RegistryEintraege.IDTDT = false;
}

TempDataRoot::~TempDataRoot()
{
    GlobaleVariablen = m_saved;
}

} // namespace vt::test
