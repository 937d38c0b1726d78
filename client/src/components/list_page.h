#pragma once

// A list screen's small-screen page: the app bar with its back button and the
// list's three-dot menu ("Yenile", "Filtreleri Sıfırla", "Yazdır", "Dışa
// Aktar", each only when the list gives its action) over the list.
//
//   addListPage(this, "Asansörler", m_list,
//               {.refresh = [this] { ... }, .resetFilters = [this] { resetFilters(); },
//                .print = [this] { ... exportToPdf() ... }, .exportFile = [this] { ... exportToExcel() ... }});

#include <QString>

#include <functional>

class AppBarWithActions;
class QWidget;

struct ListPageMenu {
    std::function<void()> refresh;
    std::function<void()> resetFilters;
    std::function<void()> print;
    std::function<void()> exportFile;
    // Both from one export: "Yazdır" runs it with false, "Dışa Aktar" with true
    // (in place of print and exportFile).
    std::function<void(bool excel)> exports;

    // Runs what the entry `key` stands for ("refresh", "reset_filters",
    // "print", "export"); nothing for another key.
    void run(const QString& key) const;
};

// Lays the page out in `host` (no margins) with `body` under the bar; the bar.
AppBarWithActions* addListPage(QWidget* host, const QString& title, QWidget* body, ListPageMenu menu);
// The bar alone, for a page that lays itself out.
AppBarWithActions* listPageBar(const QString& title, ListPageMenu menu);
