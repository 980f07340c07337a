// A process that takes the single-instance guard in the folder given as its
// argument and says what it found; a primary then waits to be activated.
#include "shell/engine/singleinstance.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vt::SingleInstance guard(QStringLiteral("probe"), QString::fromLocal8Bit(argv[1]));
    switch (guard.acquire()) {
    case vt::SingleInstance::Result::Secondary:
        std::puts("secondary");
        return 0;
    case vt::SingleInstance::Result::Unreachable:
        std::puts("unreachable");
        return 0;
    case vt::SingleInstance::Result::Unguarded:
        std::puts("unguarded");
        return 0;
    case vt::SingleInstance::Result::Primary:
        break;
    }
    std::puts("primary");
    std::fflush(stdout);
    QObject::connect(&guard, &vt::SingleInstance::activationRequested, &app, [] {
        std::puts("activated");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}
