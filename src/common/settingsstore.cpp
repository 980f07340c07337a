/*
 * Moves the settings between the global records and "vt.ini". LoadSettings sets the defaults
 * before it reads, because ReadSettings takes whatever the record holds at that moment as the
 * fallback for missing keys. SaveSettings loads the file again before it writes its own keys, so
 * that the other sections survive. Section "Sdt" is read and written here, section "Setup" is only
 * read. The name of a file that a load had to set aside stays in keptSettingsFile until the next
 * load.
 */
#include "common/settingsstore.h"

#include "common/cipher.h"
#include "common/globvars.h"
#include "common/inifile.h"
#include "common/safefile.h"
#include "common/versions.h"

#include <QFileInfo>
#include <algorithm>

namespace vt {

namespace {

const QString kSection = QStringLiteral("Sdt");
// WriteSettings does not touch this section; its values outlast a save because SaveSettings starts
// from the loaded file.
const QString kSetupSection = QStringLiteral("Setup");

// Reads the setup values an administrator may place in section "Setup".
void ReadInstallationSettings(const IniFile &ini)
{
    TInstallationSettings &s = InstallationSettings;
    // The fallbacks come from a fresh record, not from the global one, so a second load does not
    // carry over values of the first whose keys have since been removed.
    const TInstallationSettings defaults;
    s.UpdateListeURL = ini.readString(kSetupSection, QStringLiteral("UpdateListURL"), defaults.UpdateListeURL);
    s.UpdateBaseURL = ini.readString(kSetupSection, QStringLiteral("UpdateBaseURL"), defaults.UpdateBaseURL);
    s.EnginesDownloadPage = ini.readString(kSetupSection, QStringLiteral("EnginesPage"), defaults.EnginesDownloadPage);
    s.UpdateUser = ini.readString(kSetupSection, QStringLiteral("UpdateUser"), defaults.UpdateUser);
    s.UpdatePassword = ini.readString(kSetupSection, QStringLiteral("UpdatePassword"), defaults.UpdatePassword);
    s.VertriebsKennung = ini.readString(kSetupSection, QStringLiteral("Distributor"), defaults.VertriebsKennung);
    const QString list = ini.readString(kSetupSection, QStringLiteral("Distributors"));
    // Empty parts are dropped, so "A,,B" gives the two entries A and B. The defaults apply when
    // the key is missing or empty.
    s.Vertriebskennungen = list.isEmpty() ? defaults.Vertriebskennungen : list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The key is written as hex, so twelve digits give the six bytes required. Any other length,
    // including the empty result of a missing key, selects the default.
    const QByteArray key = QByteArray::fromHex(ini.readString(kSetupSection, QStringLiteral("CipherKey")).toLatin1());
    s.CipherKey = key.size() == 6 ? key : defaults.CipherKey;
    s.UpdatePublicKey = ini.readString(kSetupSection, QStringLiteral("UpdatePublicKey"), defaults.UpdatePublicKey);
    s.EmailKontakt = ini.readString(kSetupSection, QStringLiteral("EmailContact"), defaults.EmailKontakt);
    s.EmailSupport = ini.readString(kSetupSection, QStringLiteral("EmailSupport"), defaults.EmailSupport);
    s.URLderWebsite = ini.readString(kSetupSection, QStringLiteral("Website"), defaults.URLderWebsite);
    s.DemoHtml = ini.readString(kSetupSection, QStringLiteral("DemoPage"), defaults.DemoHtml);
    s.URLSoft = ini.readString(kSetupSection, QStringLiteral("URLSoft"), defaults.URLSoft);
}

// Gives the stored version unless it is lower than the built-in one: with a floor of 5, a stored 3
// gives 5 and a stored 7 stays 7. A missing key reads as the floor itself. After a program update,
// an older number left in the file thus cannot hide the newer built-in one.
QString versionWithFloor(const IniFile &ini, const QString &key, const char *builtIn)
{
    const QString floor = QString::fromLatin1(builtIn);
    const QString stored = ini.readString(kSection, key, floor);
    return VersionToNumber(stored) < VersionToNumber(floor) ? floor : stored;
}

// Whether an existing "vt.ini" holds not one section: it is empty (the
// program never writes such a file), or nothing of it is understood.
bool holdsNoSettings(const IniFile &ini)
{
    return ini.sections().isEmpty();
}

// Set by LoadSettings alone; a file that is set aside during SaveSettings is not recorded here.
QString keptSettingsFile;

// std::clamp requires lo <= hi, which the constant bounds at the calls below meet.
void Clamp(int &value, int lo, int hi)
{
    value = std::clamp(value, lo, hi);
}

} // namespace

QString SettingsFilePath()
{
    // Nothing is put between folder and name, so ProgrammPfad must end with a separator. The
    // default paths in SetDefaultSettings rely on the same.
    return GlobaleVariablen.ProgrammPfad + QStringLiteral("vt.ini");
}

int UILanguageIndex(int language)
{
    // Numbers out of range go to the nearest end, so 0 gives index 0 and 9 gives index 2. The
    // result can therefore index an array of three without a further check.
    return std::clamp(language, 1, 3) - 1;
}

void SetDefaultSettings()
{
    // A new record is filled and then assigned whole, so fields not named here return to their
    // initial values instead of keeping what was loaded before.
    TRegistryEintraege defaults;
    defaults.IDVerOH = QString::fromLatin1(kBuiltInVersionOH);
    defaults.IDVerSD = QString::fromLatin1(kBuiltInVersionSD);
    defaults.IDVerDK = QString::fromLatin1(kBuiltInVersionDK);
    defaults.IDVerGS = QString::fromLatin1(kBuiltInVersionGS);
    const QString folder = GlobaleVariablen.ProgrammPfad;
    defaults.IDPfadRTFSchablone = folder + QStringLiteral("schablone.rtf");
    defaults.IDStammRTF = folder + QStringLiteral("Reports/");
    defaults.IDStammHTML = folder + QStringLiteral("HTML/");
    RegistryEintraege = defaults;
}

// Overwrites the record in place. A caller that wants the program's defaults for missing keys has
// to call SetDefaultSettings first; otherwise the present values serve as fallbacks.
void ReadSettings(const IniFile &ini)
{
    TRegistryEintraege &r = RegistryEintraege;
    // This has to be a copy: r refers to the global record, which changes line by line below,
    // while the checks at the end still need the earlier values.
    const TRegistryEintraege d = r; // the defaults set before loading
    const QString &S = kSection;
    r.IDGlobAnzThreads = ini.readInteger(S, QStringLiteral("IDGlobAnzThreads"), d.IDGlobAnzThreads);
    r.IDGlobAnzAutoV = ini.readInteger(S, QStringLiteral("IDGlobAnzAutoV"), d.IDGlobAnzAutoV);
    r.IDGlobDropDownAnzAutoV = ini.readInteger(S, QStringLiteral("IDGlobDropDownAnzAutoV"), d.IDGlobDropDownAnzAutoV);
    r.IDGlobProxy = ini.readString(S, QStringLiteral("IDGlobProxy"), d.IDGlobProxy);
    r.IDGlobProxyPort = ini.readString(S, QStringLiteral("IDGlobProxyPort"), d.IDGlobProxyPort);
    r.IDGlobProxyUsername = ini.readString(S, QStringLiteral("IDGlobProxyUsername"), d.IDGlobProxyUsername);
    // A password that cannot be decrypted is emptied, and reading goes on with the other keys. A
    // missing key does not fall back to d here: an empty text goes to DecryptString instead.
    // Exceptions other than CipherError pass to the caller.
    try {
        DecryptString(ini.readString(S, QStringLiteral("IDGlobProxyKennwort")), r.IDGlobProxyKennwort);
    } catch (const CipherError &) {
        r.IDGlobProxyKennwort.clear();
    }
    r.IDProxyVorauswahl = ini.readInteger(S, QStringLiteral("IDProxyVorauswahl"), d.IDProxyVorauswahl);
    r.IDTDT = ini.readBool(S, QStringLiteral("IDTDT"), d.IDTDT);
    r.IDAssi = ini.readBool(S, QStringLiteral("IDAssi"), d.IDAssi);
    r.IDInfoFenster = ini.readBool(S, QStringLiteral("IDInfoFenster"), d.IDInfoFenster);
    r.IDInfoFensterMausSensitiv = ini.readBool(S, QStringLiteral("IDInfoFensterMausSensitiv"), d.IDInfoFensterMausSensitiv);
    r.IDInfoFensterPos = ini.readInteger(S, QStringLiteral("IDInfoFensterPos"), d.IDInfoFensterPos);
    // The keys are C0, C1 and so on, by position in the array, so a changed order would assign
    // stored switches to other entries. A missing key turns its switch off, whatever it was
    // before.
    for (int i = 0; i < kCountryFilterCount; ++i)
        CountryFilterChecked[i] = ini.readBool(S, QStringLiteral("C%1").arg(i), false);
    r.IDVerOH = versionWithFloor(ini, QStringLiteral("IDVerOH"), kBuiltInVersionOH);
    r.IDVerSD = versionWithFloor(ini, QStringLiteral("IDVerSD"), kBuiltInVersionSD);
    r.IDVerDK = versionWithFloor(ini, QStringLiteral("IDVerDK"), kBuiltInVersionDK);
    r.IDVerGS = versionWithFloor(ini, QStringLiteral("IDVerGS"), kBuiltInVersionGS);
    // The fallback of the IDMsg switches is a fixed true rather than the value in d, so a missing
    // key turns the switch on even if the record had it off.
    r.IDMsgH_Assistent = ini.readBool(S, QStringLiteral("IDMsgH_Assistent"), true);
    r.IDMsgH_SDAuswahl = ini.readBool(S, QStringLiteral("IDMsgH_SDAuswahl"), true);
    r.IDMsgH_EdtSuchen = ini.readBool(S, QStringLiteral("IDMsgH_EdtSuchen"), true);
    r.IDMsgH_Codes = ini.readBool(S, QStringLiteral("IDMsgH_Codes"), true);
    r.IDMsgH_Keywords = ini.readBool(S, QStringLiteral("IDMsgH_Keywords"), true);
    r.IDMsgH_ChkAuswahl = ini.readBool(S, QStringLiteral("IDMsgH_ChkAuswahl"), true);
    r.IDMsgH_ChkFilter = ini.readBool(S, QStringLiteral("IDMsgH_ChkFilter"), true);
    r.IDMsgH_Upmanager = ini.readBool(S, QStringLiteral("IDMsgH_Upmanager"), true);
    r.IDMsgH_Kategorien = ini.readBool(S, QStringLiteral("IDMsgH_Kategorien"), true);
    r.IDMsgT_Email = ini.readBool(S, QStringLiteral("IDMsgT_Email"), true);
    r.IDMsgT_Kontextmenu = ini.readBool(S, QStringLiteral("IDMsgT_Kontextmenu"), true);
    r.IDMsgT_RTF = ini.readBool(S, QStringLiteral("IDMsgT_RTF"), true);
    r.IDMsgT_Threads = ini.readBool(S, QStringLiteral("IDMsgT_Threads"), true);
    r.IDMsgW_Kennwort = ini.readBool(S, QStringLiteral("IDMsgW_Kennwort"), true);
    r.IDMsgW_URL = ini.readBool(S, QStringLiteral("IDMsgW_URL"), true);
    r.IDTimeOut = ini.readInteger(S, QStringLiteral("IDTimeOut"), d.IDTimeOut);
    r.IDPfadRTFSchablone = ini.readString(S, QStringLiteral("IDPfadRTFSchablone"), d.IDPfadRTFSchablone);
    r.IDAutoUpdatesSuche = ini.readBool(S, QStringLiteral("IDAutoUpdatesSuche"), d.IDAutoUpdatesSuche);
    r.IDStammRTF = ini.readString(S, QStringLiteral("IDStammRTF"), d.IDStammRTF);
    r.IDRTFDirTyp = ini.readInteger(S, QStringLiteral("IDRTFDirTyp"), d.IDRTFDirTyp);
    r.IDStammHTML = ini.readString(S, QStringLiteral("IDStammHTML"), d.IDStammHTML);
    r.IDHTMLDirTyp = ini.readInteger(S, QStringLiteral("IDHTMLDirTyp"), d.IDHTMLDirTyp);
    r.IDUISprache = ini.readInteger(S, QStringLiteral("IDUISprache"), d.IDUISprache);

    // Values outside the ranges the options dialog allows are clamped; an
    // unknown language or dock position falls back to its default.
    Clamp(r.IDGlobAnzThreads, 1, 24);
    Clamp(r.IDGlobAnzAutoV, 1, 50);
    Clamp(r.IDGlobDropDownAnzAutoV, 1, 20);
    // A stored 10 becomes 30 and a stored 1000 becomes 360.
    Clamp(r.IDTimeOut, 30, 360);
    Clamp(r.IDRTFDirTyp, 0, 1);
    Clamp(r.IDHTMLDirTyp, 0, 1);
    // 0 to 3 are valid, so -1 and 4 both take the earlier value. Clamping would instead pick a
    // neighbouring position that nobody chose.
    if (r.IDInfoFensterPos < 0 || r.IDInfoFensterPos > 3)
        r.IDInfoFensterPos = d.IDInfoFensterPos;
    // The fallback is not checked again, so the record must hold 1, 2 or 3 before ReadSettings is
    // called.
    if (r.IDUISprache < 1 || r.IDUISprache > 3)
        r.IDUISprache = d.IDUISprache;
}

// The counterpart of ReadSettings: key names and value types must agree in both. A new field needs
// a line in each, or it is lost at the next start.
void WriteSettings(IniFile &ini)
{
    const TRegistryEintraege &r = RegistryEintraege;
    const QString &S = kSection;
    ini.writeInteger(S, QStringLiteral("IDGlobAnzThreads"), r.IDGlobAnzThreads);
    ini.writeInteger(S, QStringLiteral("IDGlobAnzAutoV"), r.IDGlobAnzAutoV);
    ini.writeInteger(S, QStringLiteral("IDGlobDropDownAnzAutoV"), r.IDGlobDropDownAnzAutoV);
    ini.writeString(S, QStringLiteral("IDGlobProxy"), r.IDGlobProxy);
    ini.writeString(S, QStringLiteral("IDGlobProxyPort"), r.IDGlobProxyPort);
    ini.writeString(S, QStringLiteral("IDGlobProxyUsername"), r.IDGlobProxyUsername);
    // If encryption fails, for whatever reason, an empty text is stored, so the other settings are
    // still saved and no half-finished result reaches the file. The password in the record itself
    // stays.
    QString cipher;
    try {
        EncryptString(r.IDGlobProxyKennwort, cipher);
    } catch (...) {
        cipher.clear();
    }
    ini.writeString(S, QStringLiteral("IDGlobProxyKennwort"), cipher);
    ini.writeInteger(S, QStringLiteral("IDProxyVorauswahl"), r.IDProxyVorauswahl);
    ini.writeBool(S, QStringLiteral("IDTDT"), r.IDTDT);
    ini.writeBool(S, QStringLiteral("IDAssi"), r.IDAssi);
    ini.writeBool(S, QStringLiteral("IDInfoFenster"), r.IDInfoFenster);
    ini.writeBool(S, QStringLiteral("IDInfoFensterMausSensitiv"), r.IDInfoFensterMausSensitiv);
    ini.writeInteger(S, QStringLiteral("IDInfoFensterPos"), r.IDInfoFensterPos);
    for (int i = 0; i < kCountryFilterCount; ++i)
        ini.writeBool(S, QStringLiteral("C%1").arg(i), CountryFilterChecked[i]);
    // The versions go out as the record holds them; the comparison with the built-in ones takes
    // place on reading.
    ini.writeString(S, QStringLiteral("IDVerOH"), r.IDVerOH);
    ini.writeString(S, QStringLiteral("IDVerSD"), r.IDVerSD);
    ini.writeString(S, QStringLiteral("IDVerDK"), r.IDVerDK);
    ini.writeString(S, QStringLiteral("IDVerGS"), r.IDVerGS);
    ini.writeBool(S, QStringLiteral("IDMsgH_Assistent"), r.IDMsgH_Assistent);
    ini.writeBool(S, QStringLiteral("IDMsgH_SDAuswahl"), r.IDMsgH_SDAuswahl);
    ini.writeBool(S, QStringLiteral("IDMsgH_EdtSuchen"), r.IDMsgH_EdtSuchen);
    ini.writeBool(S, QStringLiteral("IDMsgH_Codes"), r.IDMsgH_Codes);
    ini.writeBool(S, QStringLiteral("IDMsgH_Keywords"), r.IDMsgH_Keywords);
    ini.writeBool(S, QStringLiteral("IDMsgH_ChkAuswahl"), r.IDMsgH_ChkAuswahl);
    ini.writeBool(S, QStringLiteral("IDMsgH_ChkFilter"), r.IDMsgH_ChkFilter);
    ini.writeBool(S, QStringLiteral("IDMsgH_Upmanager"), r.IDMsgH_Upmanager);
    ini.writeBool(S, QStringLiteral("IDMsgH_Kategorien"), r.IDMsgH_Kategorien);
    ini.writeBool(S, QStringLiteral("IDMsgT_Email"), r.IDMsgT_Email);
    ini.writeBool(S, QStringLiteral("IDMsgT_Kontextmenu"), r.IDMsgT_Kontextmenu);
    ini.writeBool(S, QStringLiteral("IDMsgT_RTF"), r.IDMsgT_RTF);
    ini.writeBool(S, QStringLiteral("IDMsgT_Threads"), r.IDMsgT_Threads);
    ini.writeBool(S, QStringLiteral("IDMsgW_Kennwort"), r.IDMsgW_Kennwort);
    ini.writeBool(S, QStringLiteral("IDMsgW_URL"), r.IDMsgW_URL);
    // Numbers are written without a range check. A timeout of 500 in the record would be stored as
    // 500 and come back as 360 at the next load.
    ini.writeInteger(S, QStringLiteral("IDTimeOut"), r.IDTimeOut);
    ini.writeString(S, QStringLiteral("IDPfadRTFSchablone"), r.IDPfadRTFSchablone);
    ini.writeBool(S, QStringLiteral("IDAutoUpdatesSuche"), r.IDAutoUpdatesSuche);
    ini.writeString(S, QStringLiteral("IDStammRTF"), r.IDStammRTF);
    ini.writeInteger(S, QStringLiteral("IDRTFDirTyp"), r.IDRTFDirTyp);
    ini.writeString(S, QStringLiteral("IDStammHTML"), r.IDStammHTML);
    ini.writeInteger(S, QStringLiteral("IDHTMLDirTyp"), r.IDHTMLDirTyp);
    ini.writeInteger(S, QStringLiteral("IDUISprache"), r.IDUISprache);
}

bool LoadSettings()
{
    // This has to precede ReadSettings, which takes its fallbacks from the record.
    SetDefaultSettings();
    // Emptied before anything can fail, so that the name reported afterwards belongs to this load
    // and not to an earlier one.
    keptSettingsFile.clear();
    RemoveStaleTemporaries(GlobaleVariablen.ProgrammPfad);
    IniFile ini(SettingsFilePath());
    const QFileInfo there(ini.path());
    // A section that is missing takes its defaults: an administrator may
    // write a file that holds only "Setup".
    if (!ini.load(kMaxSettingsFileBytes) || (there.exists() && holdsNoSettings(ini))) {
        // The file is kept as it was, out of the way of the settings that
        // will be saved in its place.
        if ((there.exists() || there.isSymLink()) && !there.isDir())
            keptSettingsFile = KeepUnreadableFile(ini.path());
        // Only the record is reset on this path: InstallationSettings and the country switches
        // keep what they held before the call.
        SetDefaultSettings();
        return false;
    }
    // A missing file also comes this way, with an empty store: the record then keeps its defaults
    // and the country switches are turned off.
    ReadInstallationSettings(ini);
    ReadSettings(ini);
    return true;
}

QString UnreadableSettingsKeptAs()
{
    return keptSettingsFile;
}

bool SaveSettings(QString *error)
{
    // Other sections of the file (the assistant's, the setup values) stay;
    // a file that cannot be read is kept under a dated name before the new
    // one takes its place.
    IniFile ini(SettingsFilePath());
    // Covers the file that loads without error but yields no section; it is then handled like one
    // that cannot be read. The test for existence leaves out the first save, where there is no
    // file to keep.
    if (ini.load(kMaxSettingsFileBytes) && QFileInfo::exists(ini.path()) && holdsNoSettings(ini)) {
        ini.clear();
        ini.markUnreadable();
    }
    // The file holds the proxy password: only its owner may read it.
    ini.setOwnerOnly(true);
    // This has to come after the load and the clear(), since clearing the store later would drop
    // the keys written here.
    WriteSettings(ini);
    return ini.save(error);
}

} // namespace vt
