#pragma once

class ElevatorApp;
class ScreenBuilders;
class ServiceLocator;
#include <QVariantMap>
struct ChatScreenArgs;

// The chat's screens in the desktop builder table.
void registerChatDesktopScreens(ScreenBuilders& builders);

// The chat's pages (the small-screen list and conversation).
void registerChatPages(ElevatorApp& app, ServiceLocator& registry);

// A conversation's arguments as the body table and the page table name them.
ChatScreenArgs chatScreenArgs(const QVariantMap& args);
