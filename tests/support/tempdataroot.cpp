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
}

TempDataRoot::~TempDataRoot()
{
    GlobaleVariablen = m_saved;
}

} // namespace vt::test
