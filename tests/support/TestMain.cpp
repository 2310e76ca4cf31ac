// Main of every test executable: an offscreen application object, then GoogleTest.
#include "platform/core/VersionInfo.h"

#include <QApplication>
#include <gtest/gtest.h>

ZUVEL_VERSION_BLOCK("", "Zuvel tests", "2.9.0.0", "ZvTests", "", "ZvTests", "Zuvel Tests", "2.9", "")

int main(int argc, char** argv) {
    // Tests find the repository's files (demo data, shipped ini files) through ZUVEL_SOURCE_DIR.
    if (qEnvironmentVariableIsEmpty("ZUVEL_SOURCE_DIR"))
        qputenv("ZUVEL_SOURCE_DIR", ZUVEL_SOURCE_DIR_DEFAULT);
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
