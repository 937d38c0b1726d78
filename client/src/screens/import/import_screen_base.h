#pragma once

#include "layouts/screen.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class BulkImportService;
class QScrollArea;
class QVBoxLayout;

// What the two Excel import screens share: the scrolling column with its
// title, one slot per section (a section without content takes no room), the
// page frame on small screens, the file choice and the managers-only rule.
class ImportScreenBase : public Screen {
    Q_OBJECT
public:
    enum Slot { fileSlot, errorSlot, progressSlot, previewSlot, resultSlot, slotCount };

    ImportScreenBase(const ScreenContext& context, const QString& title, const QString& subtitle,
                     const QString& pageTitle, std::optional<QColor> barColor, QList<Slot> order,
                     QWidget* parent = nullptr);

    QScrollArea* scrollArea() const { return m_scroll; }
    // Whether the signed-in user may import (managers only).
    bool allowed() const { return m_allowed; }

protected:
    // Replaces a slot's content (none: empty).
    void setSection(Slot slot, QWidget* section);
    // The chosen .xlsx file, none when the dialog was cancelled.
    static QCoro::Task<std::optional<QString>> chooseWorkbook();

    BulkImportService* m_service = nullptr;

private:
    QScrollArea* m_scroll = nullptr;
    QWidget* m_slots[slotCount] = {};
    bool m_allowed = false;
};
