#pragma once

#include <QObject>
#include <functional>

namespace vt {

// Runs apply at once and again after every switch of the interface language
// (LanguageDispatcher::languageChanged), for as long as context lives. Windows
// and controls call it at the end of their constructor with the function that
// sets their texts; slots connected earlier run first, so a derived window's
// texts win over those its base class sets.
void FollowLanguage(QObject *context, std::function<void()> apply);

} // namespace vt
