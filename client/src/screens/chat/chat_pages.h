#pragma once

#include <QVariantMap>

class ScreenPages;
struct ChatScreenArgs;

// The chat's screens and pages (the small-screen list and conversation), once
// each in the page table.
void registerChatScreens(ScreenPages& pages);

// A conversation's arguments as the body table and the page table name them.
ChatScreenArgs chatScreenArgs(const QVariantMap& args);
