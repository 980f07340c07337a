#pragma once

#include <QString>

namespace vt {

class TVTProjectData;

// What the website-details page and the import of details need of the main
// window that docks them.
class IKenndatenHost
{
public:
    virtual ~IKenndatenHost() = default;

    // The project whose website record the page edits; may be null before
    // the main window has one.
    virtual TVTProjectData *CurrentProject() = 0;
    // The description of the main window that the info window shows.
    virtual void SetWndDescription(const QString &text) = 0;
    // The field help in the main window's status bar (its third panel).
    virtual void SetStatusText(const QString &text) = 0;
    // Starts a new project as File|New does (offering to save the changed
    // one). False when the user cancelled, and nothing was reset.
    virtual bool NewProject() = 0;
};

} // namespace vt
