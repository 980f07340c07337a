#pragma once

#include <QString>

namespace vt {

class IniFile;

// The settings store: the record RegistryEintraege and the country switches
// CountryFilterChecked in section "Sdt" of "vt.ini" in the program folder.

// Every field of the record takes its default; the three paths are built from
// the program folder at the time of the call. The country switches stay.
void SetDefaultSettings();

// Reads "vt.ini". A missing file is no failure (every key keeps its default).
// A file that cannot be read or has no section "Sdt" resets the record to the
// defaults and gives false. Values out of their range are clamped, and a key
// whose value cannot be read keeps its default.
bool LoadSettings();

// Writes every key of the record. On failure the file on disk and the record
// in memory stay as they were and the result is false.
bool SaveSettings();

// 1 English -> 0, 2 German -> 1, 3 French -> 2.
int UILanguageIndex(int language);

QString SettingsFilePath();

// The parts of loading and saving that work on an INI store; exposed so that
// tests can run them without files.
void ReadSettings(const IniFile &ini);
void WriteSettings(IniFile &ini);

} // namespace vt
