/*
 * Defines the process-wide settings, paths, window defaults and flags, and builds the version
 * record from them. FillVersionInfo takes a snapshot: it copies strings out of the settings, the
 * installation values and the string table. Run it after those are loaded, and again when they or
 * the language change, or the record stays stale.
 */
#include "common/globvars.h"

#include "common/stringtable.h"

namespace vt {

TRegistryEintraege RegistryEintraege;
TGlobaleVariablen GlobaleVariablen;
TAktuelleVersionInfo AktuelleVersionInfo;
TInstallationSettings InstallationSettings;
std::array<bool, kCountryFilterCount> CountryFilterChecked{};

int MainWindowDefaultWidth = 790;
int MainWindowDefaultHeight = 600;

int InfoWindowPos = 1;
bool QuickSubmissionMode = false;
bool CloseWithoutAsking = false;
bool UpdateRequiresExit = false;

void FillVersionInfo()
{
    AktuelleVersionInfo.UpdateListeURL = InstallationSettings.UpdateListeURL;
    AktuelleVersionInfo.ProgrammVersion = QString::fromLatin1(kProgramVersion);
    AktuelleVersionInfo.VersionOH = RegistryEintraege.IDVerOH;
    AktuelleVersionInfo.VersionSD = RegistryEintraege.IDVerSD;
    AktuelleVersionInfo.VersionDK = RegistryEintraege.IDVerDK;
    AktuelleVersionInfo.VersionGS = RegistryEintraege.IDVerGS;
    AktuelleVersionInfo.VertriebsKennung = InstallationSettings.VertriebsKennung;
    AktuelleVersionInfo.ProgrammSprache = StringTable(QStringLiteral("global")).text(QStringLiteral("UpInfo_ProgSprache"));
}

} // namespace vt
