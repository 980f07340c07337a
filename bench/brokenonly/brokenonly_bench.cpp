// "Broken only" pressed and released on a result grid of 4,430 and 44,474
// rows (the sizes of two real sites), one row in ten broken, the window shown.
// Prints the best of three runs and the time per row: when the filter grows
// with the rows, the time per row stays about the same at both sizes.
#include "common/messages.h"
#include "support/bestof.h"
#include "sitecheck/chkmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <cstdio>
#include <cstdlib>

using namespace vt;

namespace {

// "No broken links found!" never shows here, but no box may wait for a click.
class SilentMessages : public IMessageService
{
public:
    MsgButton ask(MsgType, const QString &, int, MsgButton Default) override { return Default; }
};

using vt::bench::BestOf;

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SilentMessages messages;
    setMessageService(&messages);
    std::printf("%8s %12s %12s %14s\n", "rows", "pressed ms", "released ms", "us per row");
    for (int rows : {4430, 44474}) {
        TfrmCheckMain window;
        window.resize(900, 600);
        window.show();
        for (int r = 0; r < rows; ++r) {
            const int row = window.Grid()->AddRow(QStringLiteral("http://127.0.0.1/page%1.html").arg(r), nullptr);
            window.Grid()->SetCell(row, 1, r % 10 == 3 ? QStringLiteral("not found") : QStringLiteral("ok"));
        }
        QApplication::processEvents();
        double pressed = 0, released = 0;
        BestOf(3, [&] {
            QElapsedTimer t;
            t.start();
            window.SetBrokenOnly(true);
            QApplication::processEvents();
            const double on = double(t.nsecsElapsed()) / 1e6;
            t.start();
            window.SetBrokenOnly(false);
            QApplication::processEvents();
            const double off = double(t.nsecsElapsed()) / 1e6;
            pressed = pressed == 0 ? on : std::min(pressed, on);
            released = released == 0 ? off : std::min(released, off);
        });
        std::printf("%8d %12.1f %12.1f %14.2f\n", rows, pressed, released, (pressed + released) * 1000.0 / rows);
    }
    setMessageService(nullptr);
    return EXIT_SUCCESS;
}
