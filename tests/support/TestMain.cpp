/*
 * Hands the process arguments to the test registry and returns its verdict.
 */
#include "support/TestRegistry.h"

int main(int argc, char* argv[])
{
    return TestRegistry::runAll(argc, argv);
}
