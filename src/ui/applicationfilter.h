#pragma once

#include <QCoreApplication>

namespace vt {

// Installs one Filter on the application for the rest of the run, however
// often it is called (both programs and the test main call it at start);
// nothing before the application object exists.
template <class Filter>
void InstallApplicationFilter()
{
    static Filter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new Filter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace vt
