// One QGuiApplication for the tests that need Qt's image plugins or icons, on the offscreen
// platform unless the environment chooses another.
#pragma once

#include <QGuiApplication>
#include <QtGlobal>

namespace tersanova::test {

inline void EnsureGuiApplication() {
    if (QGuiApplication::instance() != nullptr) {
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "pictures_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

}  // namespace tersanova::test
