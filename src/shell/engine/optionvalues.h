#pragma once

#include "common/globvars.h"

#include <QString>

namespace vt {

// What the options dialog's controls hold, apart from the message switches
// and the proxy choice, which the dialog writes into the settings at once.
struct TOptionValues {
    // Paths.
    int htmlFirstOrder = 0; // first list of the pair: 0 "<Date>", 1 "<Projectname>", -1 none
    int htmlSecondOrder = 1;
    int rtfFirstOrder = 0;
    int rtfSecondOrder = 1;
    QString stammHTML;
    QString stammRTF;
    QString pfadRTFSchablone;
    // Info window.
    int infoWindowPos = 1;
    bool infoWindow = true;
    bool infoWindowMouseSensitive = false;
    // General.
    int threads = 5;
    int timeOut = 60;
    int autoFillEntries = 35;
    int dropDownEntries = 8;
    bool tipOfTheDay = true;
    bool assistant = false;
    bool autoUpdates = false;
    // Proxy.
    bool useProxy = false;
    QString proxy;
    QString proxyPort;
    QString proxyUser;
    QString proxyPassword;
};

// The values the dialog shows for the settings. An order setting other than 0
// or 1 leaves its pair at "<Date>", "<Projectname>".
TOptionValues OptionValuesFromSettings(const TRegistryEintraege &settings);

// Writes the values into the settings in the dialog's order of writing back.
// An order pair without a choice in its first list takes it from the second
// list, and without any keeps the setting: only 0 or 1 is ever stored.
// Numbers are kept within the ranges of their fields.
void ApplyOptionValues(const TOptionValues &values, TRegistryEintraege &settings);

// The order setting for a pair of lists (see ApplyOptionValues).
int OrderPairSetting(int firstIndex, int secondIndex, int current);
// The item the partner list shows when one list of a pair shows index; -1
// (no selection) changes nothing and gives -1.
int OrderPartnerIndex(int index);

// The proxy port is empty or a number 1..65535 (blanks around it allowed).
bool IsValidProxyPort(const QString &port);

// The internet provider's proxy host for the provider-user button: section
// "Setup", key "ProviderProxy" of "vt.ini", or a built-in default.
QString ProviderProxyHost();

// The folder of a chosen root folder as the settings keep it: with a trailing "/".
QString WithTrailingSlash(const QString &folder);

} // namespace vt
