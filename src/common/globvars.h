#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

namespace vt {

// The settings record, kept in section "Sdt" of "vt.ini". Field names are the
// keys they are stored under; the order is the order of the file.
struct TRegistryEintraege {
    int IDGlobAnzThreads = 5;
    int IDGlobAnzAutoV = 35;
    int IDGlobDropDownAnzAutoV = 8;
    QString IDGlobProxy;
    QString IDGlobProxyPort;
    QString IDGlobProxyUsername;
    QString IDGlobProxyKennwort; // clear in memory, enciphered on disk
    int IDProxyVorauswahl = 0;   // 1 = through the proxy, else direct
    bool IDTDT = true;
    bool IDAssi = false;
    bool IDInfoFenster = true;
    bool IDInfoFensterMausSensitiv = false;
    int IDInfoFensterPos = 1;
    QString IDVerOH;
    QString IDVerSD;
    QString IDVerDK;
    QString IDVerGS;
    bool IDMsgH_Assistent = true;
    bool IDMsgH_SDAuswahl = true;
    bool IDMsgH_EdtSuchen = true;
    bool IDMsgH_Codes = true;
    bool IDMsgH_Keywords = true;
    bool IDMsgH_ChkAuswahl = true;
    bool IDMsgH_ChkFilter = true;
    bool IDMsgH_Upmanager = true;
    bool IDMsgH_Kategorien = true;
    bool IDMsgT_Email = true;
    bool IDMsgT_Kontextmenu = true;
    bool IDMsgT_RTF = true;
    bool IDMsgT_Threads = true;
    bool IDMsgW_Kennwort = true;
    bool IDMsgW_URL = true;
    int IDTimeOut = 60;
    QString IDPfadRTFSchablone;
    bool IDAutoUpdatesSuche = false;
    QString IDStammRTF;
    int IDRTFDirTyp = 0;
    QString IDStammHTML;
    int IDHTMLDirTyp = 0;
    int IDUISprache = 1;
};

// Process-wide paths. Folders end with "/".
struct TGlobaleVariablen {
    QString PfadLetzterRTFBericht;
    QString ProgrammPfad;
    QString DatenPfad;
};

// What the update manager compares and reports.
struct TAktuelleVersionInfo {
    QString UpdateListeURL;
    QString ProgrammVersion;
    QString VersionOH;
    QString VersionSD;
    QString VersionDK;
    QString VersionGS;
    QString VertriebsKennung;
    QString ProgrammSprache;
};

// Values that a distributor or administrator sets for an installation: the
// update server, its credentials, the distributor identifiers, the
// cipher's key string and the maker's addresses. They are read from section
// "Setup" of "vt.ini" when present (an administrator may set them there) and
// otherwise keep these defaults; they are never written back.
struct TInstallationSettings {
    // No built-in server: without an address the update manager sends nothing.
    QString UpdateListeURL;
    // Base address of the update files; empty: the folder of the list's address.
    QString UpdateBaseURL;
    // The page that offers the current query-engine definitions "engines.cfg".
    QString EnginesDownloadPage = QStringLiteral("https://www.example.com/engines.html");
    QString UpdateUser = QStringLiteral("upmanager");
    QString UpdatePassword = QStringLiteral("Vq7Lm2Xa");
    QString VertriebsKennung = QStringLiteral("VELTRANE");
    QStringList Vertriebskennungen = {
        QStringLiteral("VELTRANE"), QStringLiteral("VTRETAIL"), QStringLiteral("VTOEM"),
        QStringLiteral("VTPRESS"), QStringLiteral("VTTRIAL"), QStringLiteral("VTEDU"),
        QStringLiteral("VTPARTNER"), QStringLiteral("VTBUNDLE")};
    // Six bytes of binary values; stored in hexadecimal.
    QByteArray CipherKey = QByteArray::fromHex("5a3c91e7b40d");
    // Hexadecimal Ed25519 public key that signs the update list.
    QString UpdatePublicKey;
    QString EmailKontakt = QStringLiteral("mailto:contact@example.com");
    QString EmailSupport = QStringLiteral("mailto:support@example.com");
    QString URLderWebsite = QStringLiteral("https://www.example.com/");
    // The translator's website, linked from the about box.
    QString URLSoft = QStringLiteral("https://translation.example.org/veltrane/");
    // The page a service's link opens when the database has no address for it.
    QString DemoHtml = QStringLiteral("https://www.example.com/demo.html");
};

// Built-in versions: defaults and floors of the installed-version settings.
inline constexpr const char *kBuiltInVersionOH = "3.1.0.1";
inline constexpr const char *kBuiltInVersionSD = "3.0.0.0";
inline constexpr const char *kBuiltInVersionDK = "3.1.0.0";
inline constexpr const char *kBuiltInVersionGS = "3.1";
inline constexpr const char *kProgramVersion = "3.1.0.4";

inline constexpr const char *kApplicationTitle = "Veltrane! Professional";
inline constexpr const char *kProgramName = "Veltrane!";

// Language words and part words of the update list.
inline constexpr const char *kLangWordGerman = "DEUTSCH";
inline constexpr const char *kLangWordEnglish = "ENGLISCH";
inline constexpr const char *kLangWordFrench = "FRANZ";
inline constexpr const char *kUpdatePartDoku = "DOKU";
inline constexpr const char *kUpdatePartKomplett = "KOMPLETT";
inline constexpr const char *kUpdatePartHilfe = "HILFE";
inline constexpr const char *kUpdatePartProgramm = "PROGRAMM";
inline constexpr const char *kUpdatePartDatenbank = "DATENBANK";

// Name of the services table's index by name.
inline constexpr const char *kIdxName = "IdxName";
// What a submission job's request URL holds when it cannot be built.
inline constexpr const char *kFehler = "FEHLER";

inline constexpr int kCountryFilterCount = 56;

// The process-wide instances; held and touched by the UI thread only.
extern TRegistryEintraege RegistryEintraege;
extern TGlobaleVariablen GlobaleVariablen;
extern TAktuelleVersionInfo AktuelleVersionInfo;
extern TInstallationSettings InstallationSettings;
extern std::array<bool, kCountryFilterCount> CountryFilterChecked;

// The main window's default size; 792 x 563 on a 120-dpi screen.
extern int MainWindowDefaultWidth;
extern int MainWindowDefaultHeight;

extern int InfoWindowPos;          // 0..3, a copy of IDInfoFensterPos
extern bool QuickSubmissionMode;   // around the assistant's submission
extern bool CloseWithoutAsking;    // the main window closes without questions
extern bool UpdateRequiresExit;    // an installer or the upgrader was started

// Fills the version record from the settings and the active language.
void FillVersionInfo();

} // namespace vt
