#pragma once

// Set-ups the tests of vendrel's windows share.
#include "editor/einlesen.h"
#include "editor/hauptformular.h"

#include <QByteArray>
#include <QFile>

namespace vt::test {

// Leaves page as service nr's cached submission page, where fetching it
// would; false when it could not be written.
[[nodiscard]] inline bool cacheServicePage(int nr, const QByteArray &page)
{
    QFile cache(editor::TfrmEinlesen::CacheFilePath(nr));
    if (!cache.open(QIODevice::WriteOnly))
        return false;
    cache.write(page);
    return true;
}

// The service editor of window, opened on service nr with its cached page
// analysed, as "Analysieren" leaves it.
inline editor::TfrmEinlesen *analyseCachedPage(editor::TfrmHauptformular &window, int nr)
{
    editor::TfrmEinlesen *editor = window.Einlesen();
    editor->FormShow(nr);
    editor->HTMLEinlesenExecute();
    return editor;
}

} // namespace vt::test
