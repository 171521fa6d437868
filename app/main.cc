// orvo-graph: creates, serves and renders chart installations.
#include "app/cli.h"

int main(int argc, char** argv) { return orvo::runCli(argc, argv); }
