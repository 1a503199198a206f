#pragma once

#include <QObject>
#include <functional>

// Lets every test file of a folder add its Qt Test classes to the folder's one executable.
namespace TestRegistry {

using Factory = std::function<QObject*()>;
bool add(const char* name, Factory factory);
int runAll(int argc, char** argv);

} // namespace TestRegistry

#define KORVALA_TEST(Class)                                                                                  \
    [[maybe_unused]] static const bool registered##Class =                                                   \
        TestRegistry::add(#Class, [] { return new Class; });
