#pragma once

#include "sitecheck/texteditor.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace vt::test {

// The text editor keeps its settings in the native store; while a test
// runs they go to a temporary one, emptied first.
struct TempSettings {
    QTemporaryDir dir;
    TempSettings()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        std::unique_ptr<QSettings>(TfrmTextEditor::OpenSettings())->remove(QString());
    }
};

} // namespace vt::test
