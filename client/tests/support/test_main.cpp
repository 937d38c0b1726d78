#include "app/screen_areas.h"
#include "services/maps/map_tile_settings.h"
#include "support/local_tile_server.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

#include <utility>

// Every client test runs inside one QApplication so widget tests and
// coroutine tests share an event loop; without a display, use offscreen.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Where the sources, the build and the test cluster are, unless the caller says.
    const std::pair<const char*, const char*> defaults[] = {
        {"QORIN_SOURCE_DIR", QORIN_TEST_SOURCE_DIR},
        {"QORIN_BUILD_DIR", QORIN_TEST_BUILD_DIR},
        {"QORIN_TEST_PG_DIR", QORIN_TEST_PG_DIR_DEFAULT},
    };
    for (const auto& [name, value] : defaults)
        if (qEnvironmentVariableIsEmpty(name))
            qputenv(name, value);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QorinTest"));
    QApplication::setApplicationName(QStringLiteral("qorin-tests"));
    // the program's page table, as the program fills it at start
    registerScreenAreas();
    // the maps draw tiles of a server of the test's own, never the network's
    LocalTileServer tiles;
    LocalTileServer::setShared(&tiles);
    MapTiles::setTileHost(tiles.baseUrl());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
