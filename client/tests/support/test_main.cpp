#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

// Every client test runs inside one QApplication so widget tests and
// coroutine tests share an event loop; without a display, use offscreen.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QorinTest"));
    QApplication::setApplicationName(QStringLiteral("qorin-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
