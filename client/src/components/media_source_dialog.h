#pragma once

#include "enums/media_source.h"
#include "platform/core/media_picker.h"

#include <QDialog>

#include <optional>

// "Medya Kaynağını Seçin": four rows (camera photo, camera video, gallery
// photo, gallery video); a row closes the dialog with its source. The result
// code is 1 + the source's index, 0 when dismissed.
class MediaSourceDialog : public QDialog {
    Q_OBJECT
public:
    explicit MediaSourceDialog(QWidget* parent = nullptr);

    static std::optional<MediaSource> sourceOf(int resultCode);
    // The platform's question of a source, asked with this dialog.
    static MediaSourceQuestion& question();
    void choose(MediaSource source) { done(1 + int(source)); }
};
