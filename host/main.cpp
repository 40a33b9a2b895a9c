/*
 * Hands the process arguments to runHost and returns its exit code.
 */
#include "window/engine_window.h"

int main(int argc, char** argv) { return tabrune::host::runHost(argc, argv); }
