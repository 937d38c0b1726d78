#include <gtest/gtest.h>

#include <QCoreApplication>

// Backend tests need an event loop but no GUI.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
