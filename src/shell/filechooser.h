#pragma once

#include <QString>

class QWidget;

namespace vt {

// The file dialogs of the project commands; tests put a scripted chooser in
// their place. An empty result means the user cancelled.
class IFileChooser
{
public:
    virtual ~IFileChooser() = default;
    // filter in the form "Name|*.ext|Name|*.*".
    virtual QString OpenFile(QWidget *parent, const QString &title, const QString &filter, const QString &preset) = 0;
    virtual QString SaveFile(QWidget *parent, const QString &title, const QString &filter, const QString &suffix) = 0;
};

// The desktop's file dialogs.
class TFileDialogChooser : public IFileChooser
{
public:
    QString OpenFile(QWidget *parent, const QString &title, const QString &filter, const QString &preset) override;
    QString SaveFile(QWidget *parent, const QString &title, const QString &filter, const QString &suffix) override;
};

// "Site details files|*.sit|All files|*.*" -> "Site details files (*.sit);;All files (*)".
QString QtFileFilter(const QString &filter);

} // namespace vt
