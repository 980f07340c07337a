/*
 * Passes the command line to RunVendrel and ends with its result.
 */
#include "editor/vendrelstartup.h"

int main(int argc, char **argv)
{
    return vt::editor::RunVendrel(argc, argv);
}
