/*
 * Shows Qt's open and save dialogs for project files, after rewriting filters of the form
 * "Name|pattern" into Qt's own.
 */
#include "shell/filechooser.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace vt {

QString QtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Names and patterns come in pairs; a last name without a pattern is dropped, so "A|*.a|B"
    // gives only "A (*.a)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts.at(i + 1);
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt takes "*.*" literally and would leave out names without a dot.
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        out << QStringLiteral("%1 (%2)").arg(parts.at(i), pattern);
    }
    return out.join(QStringLiteral(";;"));
}

QString TFileDialogChooser::OpenFile(QWidget *parent, const QString &title, const QString &filter,
                                     const QString &preset)
{
    return QFileDialog::getOpenFileName(parent, title, preset, QtFileFilter(filter));
}

QString TFileDialogChooser::SaveFile(QWidget *parent, const QString &title, const QString &filter,
                                     const QString &suffix)
{
    QFileDialog dialog(parent, title, QString(), QtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    // Cancelling gives the empty name that callers take as "do nothing".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace vt
