#pragma once

// What the site checker hub asks of each of its tools (link checker, HTML
// validator, load-time checker, popularity checker, code shrinker). The hub
// runs a tool through its entry in the UI thread:
//  - the entry creates its window when absent and takes its options from its
//    page of the hub's options dialog;
//  - it calls OnStart with its caption before it starts;
//  - it calls OnProgress after each item with the items done and the total,
//    and stops as soon as Continue comes back false;
//  - it returns only when its work is done or stopped, keeping the event loop
//    running meanwhile;
//  - unless stopped it docks its result window into ReportParent (parent set,
//    filling it, visible); it may call OnEnd.
// Each tool also offers its section of the combined report. A tool can be
// driven by a fake hub in tests: any three callbacks and any parent widget.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace vt {

class TFileList;

using TToolStartEvent = std::function<void(const QString &Caption)>;
using TToolProgressEvent = std::function<void(int Position, int Maximum, bool &Continue)>;
using TToolEndEvent = std::function<void()>;

// Root: the current root (a URL, or "file://" and a path). FileList: the
// site's pages with their text, filled by the link checker and read by the
// others (nullptr for the popularity checker when only the root is checked).
// ReportParent may be nullptr.
using TToolEntry = std::function<void(const QString &Root, TFileList *FileList, const TToolStartEvent &OnStart,
                                      const TToolProgressEvent &OnProgress, const TToolEndEvent &OnEnd,
                                      QWidget *ReportParent)>;

// Appends the tool's HTML report section to List (one entry); false when the
// tool has nothing to report (its window was never created).
using TToolReport = std::function<bool(QStringList &List)>;

// An option page that the hub's options dialog hosts. It reads its stored
// state from "check.ini" when the dialog is activated and writes it on OK.
class IToolOptionsPage
{
public:
    virtual ~IToolOptionsPage() = default;
    virtual QWidget *Widget() = 0;
    virtual void LoadOptions() = 0;
    virtual bool SaveOptions() = 0;
};

// One tool of the hub. A tool without an entry (a hub that a test builds
// with only some tools) does nothing when chosen and shows no report tab.
struct TSiteTool {
    QString Name; // for messages
    TToolEntry Entry;
    TToolReport Report;
    std::function<IToolOptionsPage *(QWidget *parent)> CreateOptionsPage;
};

// How the tools' result grids open a page in the HTML validator: set by the
// hub while it exists, empty otherwise.
std::function<void(const QString &Url)> &ValidatorOpener();

} // namespace vt
