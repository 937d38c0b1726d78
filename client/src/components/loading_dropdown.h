#pragma once

#include <QString>
#include <QWidget>

class EnumDropdown;

// A wizard's drop-down whose choices are read for what was chosen above it:
// a spinner over the field turns while they load (the wizard shows the one
// or the other, or both while it reads something else); `chosen` when the
// user takes a value.
class LoadingDropdown : public QWidget {
    Q_OBJECT
public:
    LoadingDropdown(const QString& key, const QString& caption, const QString& noneLabel, QWidget* parent = nullptr);

    EnumDropdown* dropdown() const { return m_box; }
    QWidget* spinner() const { return m_spinner; }

signals:
    void chosen(const QString& id);

private:
    QWidget* m_spinner;
    EnumDropdown* m_box;
};
