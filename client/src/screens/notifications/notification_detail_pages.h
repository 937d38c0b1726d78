#pragma once

class ScreenPages;

// The notification detail: a pushed page of the small-screen form and the
// body of the desktop frame (and of the feed's detail dialog), in the page table.
void registerNotificationDetailScreens(ScreenPages& pages);
