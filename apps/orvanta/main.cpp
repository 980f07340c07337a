/*
 * Passes the command line to RunOrvanta, whose result becomes the exit code.
 */
#include "shell/startup.h"

int main(int argc, char **argv)
{
    return vt::RunOrvanta(argc, argv);
}
