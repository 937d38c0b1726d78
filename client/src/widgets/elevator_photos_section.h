#pragma once

#include "components/app_dialog.h"
#include "layouts/screen.h"
#include "models/elevator_photo.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QFrame>

#include <functional>
#include <optional>

class BusyButton;
class ElevatorPhotoService;
class EdgeFunctionService;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class IconButton;
class QPushButton;
class QVBoxLayout;

// An elevator's gallery as a card: up to five photos in a grid of three a
// row, with adding, viewing and deleting. Adding and deleting are the firm's
// staff's (the backend decides the same).
class ElevatorPhotosSection : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxPhotos = 5;

    ElevatorPhotosSection(QString elevatorId, const ScreenContext& context, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<QList<ElevatorPhoto>>& photos() const { return m_photos; }
    const std::optional<QString>& errorText() const { return m_error; }
    QString countText() const;
    QPushButton* addButton() const { return m_add; }
    // Staff may add and delete.
    static bool canChangePhotos();

    void loadPhotos();
    void showUploadDialog();
    void showPhotoViewer(const ElevatorPhoto& photo);
    void deletePhoto(const ElevatorPhoto& photo);

signals:
    void loaded();

private:
    OwnedTask<void> runLoad();
    OwnedTask<void> runDelete(ElevatorPhoto photo);
    OwnedTask<void> runUpload();
    OwnedTask<void> runViewer(ElevatorPhoto photo);
    void rebuild();
    QWidget* buildPhotoCard(const ElevatorPhoto& photo);

    QString m_elevatorId;
    ScreenContext m_context;
    ElevatorPhotoService& m_service;
    std::optional<QList<ElevatorPhoto>> m_photos;
    bool m_loading = true;
    int m_loadTicket = 0;
    std::optional<QString> m_error;
    QLabel* m_count = nullptr;
    QPushButton* m_add = nullptr;
    QVBoxLayout* m_content = nullptr;
    QWidget* m_body = nullptr;
};

// One photo large and zoomable, its uploader, its description (editable) and
// its deletion. Closes with Accepted after a deletion.
class ZoomableImageView;

class ElevatorPhotoViewerDialog : public AppDialog {
    Q_OBJECT
public:
    ElevatorPhotoViewerDialog(ElevatorPhoto photo, ElevatorPhotoService& service,
                              std::function<void(const ElevatorPhoto&)> onUpdated, std::function<void()> onDeleted,
                              QWidget* parent = nullptr);

    bool isEditing() const { return m_editing; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    // The zooming view of the photo, once it has loaded.
    ZoomableImageView* zoomView() const { return m_zoomable; }
    QString errorText() const;
    void setEditing(bool editing);
    void saveDescription();
    void deletePhoto();

private:
    OwnedTask<void> updateDescription();
    OwnedTask<void> runDelete();
    void refresh();

    ElevatorPhoto m_photo;
    ElevatorPhotoService& m_service;
    std::function<void(const ElevatorPhoto&)> m_onUpdated;
    std::function<void()> m_onDeleted;
    bool m_editing = false;
    bool m_busy = false;
    QPlainTextEdit* m_description;
    ZoomableImageView* m_zoomable = nullptr;
    QLabel* m_error;
    QLabel* m_descriptionView;
    QWidget* m_editRow;
    QPushButton* m_addDescription;
    BusyButton* m_save;
    QPushButton* m_cancelEdit;
    IconButton* m_editToggle;
    IconButton* m_delete;
};

// Choosing an image and uploading it with an optional description. Hands the
// stored photo to the callback; an answer without a photo closes it with
// Rejected after the success message.
class ElevatorPhotoUploadDialog : public AppDialog {
    Q_OBJECT
public:
    ElevatorPhotoUploadDialog(QString elevatorId, ElevatorPhotoService& service, EdgeFunctionService& functions,
                              std::function<void(const ElevatorPhoto&)> onUploaded, QWidget* parent = nullptr);

    const std::optional<QString>& chosenFile() const { return m_file; }
    QString errorText() const;
    BusyButton* uploadButton() const { return m_upload; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    bool isUploading() const { return m_uploading; }
    // An upload ended: its answer had a photo or not (tests wait on it).
    bool finished() const { return m_finished; }

    void pickFromGallery();
    void pickFromCamera();
    void upload();
    // For a caller that already has the file (drag and drop, tests).
    void choose(const QString& path, bool temporaryCopy = false);

    // "<uuid>.jpg" from the file's extension in lower case; its content type.
    static QString uploadName(const QString& path);
    static QString contentTypeOf(const QString& uploadName);

signals:
    void uploadSucceeded();

private:
    OwnedTask<void> pick(bool fromCamera);
    OwnedTask<void> uploadPhoto();
    void refresh();
    QWidget* buildPickerButton(const QString& icon, const QString& label, std::function<void()> action);

    QString m_elevatorId;
    ElevatorPhotoService& m_service;
    EdgeFunctionService& m_functions;
    std::function<void(const ElevatorPhoto&)> m_onUploaded;
    std::optional<QString> m_file;
    // the chosen file's photo id, made when it is chosen
    QString m_photoId;
    bool m_temporary = false;
    bool m_uploading = false;
    bool m_finished = false;
    QPlainTextEdit* m_description;
    QLabel* m_error;
    QWidget* m_pickers;
    QLabel* m_preview;
    QWidget* m_previewBox;
    BusyButton* m_upload;
    QPushButton* m_cancel;
};
