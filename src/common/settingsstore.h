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
// A file that cannot be read (see IniFile::load), or that holds none of the
// program's sections, resets the record to the defaults and gives false; the
// file is then kept as it was under a dated name (UnreadableSettingsKeptAs),
// so that the settings saved later do not replace it. Values out of their
// range are clamped, and a key whose value cannot be read keeps its default.
// Temporaries of killed saves in the program folder are removed first.
bool LoadSettings();
// Where the last LoadSettings kept a file it could not read; empty if none.
QString UnreadableSettingsKeptAs();

// Writes every key of the record. On failure the file on disk and the record
// in memory stay as they were and the result is false, with *error naming
// the file and the writer's reason. A file there that cannot be read is
// first kept under a dated name.
bool SaveSettings(QString *error = nullptr);

// 1 English -> 0, 2 German -> 1, 3 French -> 2.
int UILanguageIndex(int language);

QString SettingsFilePath();
// "vt.ini" holds a few dozen short values; a file far bigger is damaged or
// not ours, and is refused rather than read whole.
constexpr qint64 kMaxSettingsFileBytes = 1024 * 1024;

// The parts of loading and saving that work on an INI store; exposed so that
// tests can run them without files.
void ReadSettings(const IniFile &ini);
void WriteSettings(IniFile &ini);

} // namespace vt
