/*
 * Converts between the stored settings and the plain values the options dialog's controls hold,
 * and checks or normalises single inputs. OptionValuesFromSettings and ApplyOptionValues mirror
 * each other, so a field added to one needs its line in the other. Reading copies numbers as they
 * stand; the range limits take effect on the way back.
 */
#include "shell/engine/optionvalues.h"

#include "common/inifile.h"
#include "common/settingsstore.h"

#include <algorithm>

namespace vt {

namespace {

// Exactly one of the two becomes 1 and the other 0, so the lists of a pair never start on the same
// entry.
void orderPair(int setting, int &first, int &second)
{
    if (setting == 1) {
        first = 1;
        second = 0;
    } else {
        first = 0;
        second = 1;
    }
}

} // namespace

TOptionValues OptionValuesFromSettings(const TRegistryEintraege &r)
{
    TOptionValues v;
    orderPair(r.IDHTMLDirTyp, v.htmlFirstOrder, v.htmlSecondOrder);
    orderPair(r.IDRTFDirTyp, v.rtfFirstOrder, v.rtfSecondOrder);
    v.stammHTML = r.IDStammHTML;
    v.stammRTF = r.IDStammRTF;
    v.pfadRTFSchablone = r.IDPfadRTFSchablone;
    v.infoWindowPos = r.IDInfoFensterPos;
    v.infoWindow = r.IDInfoFenster;
    v.infoWindowMouseSensitive = r.IDInfoFensterMausSensitiv;
    v.threads = r.IDGlobAnzThreads;
    v.timeOut = r.IDTimeOut;
    v.autoFillEntries = r.IDGlobAnzAutoV;
    v.dropDownEntries = r.IDGlobDropDownAnzAutoV;
    v.tipOfTheDay = r.IDTDT;
    v.assistant = r.IDAssi;
    v.autoUpdates = r.IDAutoUpdatesSuche;
    v.useProxy = r.IDProxyVorauswahl == 1;
    v.proxy = r.IDGlobProxy;
    v.proxyPort = r.IDGlobProxyPort;
    v.proxyUser = r.IDGlobProxyUsername;
    v.proxyPassword = r.IDGlobProxyKennwort;
    return v;
}

int OrderPairSetting(int firstIndex, int secondIndex, int current)
{
    if (firstIndex == 0 || firstIndex == 1)
        return firstIndex;
    // The lists are complementary, so the second one's choice is turned round: indexes -1 and 0
    // give 1, whatever current is.
    if (secondIndex == 0 || secondIndex == 1)
        return 1 - secondIndex;
    return current == 1 ? 1 : 0;
}

int OrderPartnerIndex(int index)
{
    // Subtracting from 1 swaps 0 and 1; an index such as 2 gives -1 just as no selection does.
    return index == 0 || index == 1 ? 1 - index : -1;
}

void ApplyOptionValues(const TOptionValues &v, TRegistryEintraege &r)
{
    r.IDHTMLDirTyp = OrderPairSetting(v.htmlFirstOrder, v.htmlSecondOrder, r.IDHTMLDirTyp);
    r.IDRTFDirTyp = OrderPairSetting(v.rtfFirstOrder, v.rtfSecondOrder, r.IDRTFDirTyp);
    // A position outside 0 to 3, such as -1, leaves the stored one alone instead of being clamped
    // to the nearest.
    if (v.infoWindowPos >= 0 && v.infoWindowPos <= 3)
        r.IDInfoFensterPos = v.infoWindowPos;
    r.IDInfoFenster = v.infoWindow;
    // Out-of-range numbers are moved to the nearest limit, not rejected: 0 threads becomes 1 and
    // 30 becomes 24.
    r.IDGlobAnzThreads = std::clamp(v.threads, 1, 24);
    r.IDTimeOut = std::clamp(v.timeOut, 30, 360);
    r.IDGlobAnzAutoV = std::clamp(v.autoFillEntries, 1, 50);
    r.IDGlobDropDownAnzAutoV = std::clamp(v.dropDownEntries, 1, 20);
    r.IDProxyVorauswahl = v.useProxy ? 1 : 0;
    r.IDGlobProxy = v.proxy;
    r.IDGlobProxyPort = v.proxyPort.trimmed();
    r.IDGlobProxyUsername = v.proxyUser;
    r.IDGlobProxyKennwort = v.proxyPassword;
    r.IDTDT = v.tipOfTheDay;
    r.IDAssi = v.assistant;
    r.IDInfoFensterMausSensitiv = v.infoWindowMouseSensitive;
    r.IDPfadRTFSchablone = v.pfadRTFSchablone;
    r.IDStammRTF = v.stammRTF;
    r.IDStammHTML = v.stammHTML;
    r.IDAutoUpdatesSuche = v.autoUpdates;
}

bool IsValidProxyPort(const QString &port)
{
    const QString p = port.trimmed();
    if (p.isEmpty())
        return true;
    // toInt would also accept a sign, so "+80" has to be stopped here.
    if (!std::all_of(p.cbegin(), p.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return false;
    bool ok = false;
    const int number = p.toInt(&ok);
    // ok is false when the digits overflow an int, as with 99999999999.
    return ok && number >= 1 && number <= 65535;
}

QString ProviderProxyHost()
{
    IniFile ini(SettingsFilePath());
    ini.load();
    const QString host = ini.readString(QStringLiteral("Setup"), QStringLiteral("ProviderProxy")).trimmed();
    return host.isEmpty() ? QStringLiteral("proxy.provider.example.net") : host;
}

QString WithTrailingSlash(const QString &folder)
{
    // A slash already there is not doubled, so a second pass changes nothing.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace vt
