#pragma once

#include <QApplication>

/// Creates the process's QApplication on first use (offscreen in the test environment). Tests that
/// need an event loop, fonts or widgets call it first; it is never destroyed.
inline void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "quenda-tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}
