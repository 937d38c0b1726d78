#pragma once

// The managers' wizards' building-manager search driven as the user drives
// it: a tap on a manager's line takes him and reads his buildings into the
// drop-down under the field; the field's clear button, and typing the text
// away, drop him and his buildings; the step's check names what is missing.

#include "components/form_fields.h"
#include "layouts/icon_widgets.h"
#include "components/manager_search_field.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace test {

inline EnumDropdown* dropdownWithKey(QWidget* wizard, const QString& key)
{
    for (EnumDropdown* d : wizard->findChildren<EnumDropdown*>())
        if (d->key() == key)
            return d;
    return nullptr;
}

inline void typeIntoManagerSearch(ManagerSearchField* search, const QString& text)
{
    QLineEdit* line = search->field()->lineEdit();
    line->setFocus();
    if (!search->isListShown()) {
        // the offscreen platform does not always hand the focus over
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(line, &in);
    }
    line->clear();
    QTest::keyClicks(line, text);
}

// Taps the line of the manager of that name once the search shows it.
inline bool tapManagerLine(ManagerSearchField* search, const QString& name)
{
    ClickableFrame* line = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (ClickableFrame* entry : search->findChildren<ClickableFrame*>(QStringLiteral("managerEntry")))
                for (QLabel* label : entry->findChildren<QLabel*>())
                    if (label->text() == name && entry->isVisible())
                        line = entry;
            return line != nullptr;
        },
        kPatienceMs);
    if (shown)
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(12, 8));
    return shown;
}

inline QToolButton* clearButtonOf(ManagerSearchField* search)
{
    for (QToolButton* b : search->field()->lineEdit()->findChildren<QToolButton*>())
        if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String("clearManager"))
            return b;
    return nullptr;
}

// The manager is found by his e-mail (typed) and tapped by his name; `next`,
// for a wizard whose first step checks the field, presses its main button.
inline void checkManagerChoiceGestures(QWidget* wizard, const QString& managerName, const QString& managerEmail,
                                       const std::function<void()>& next)
{
    auto* search = wizard->findChild<ManagerSearchField*>();
    EnumDropdown* building = dropdownWithKey(wizard, QStringLiteral("building"));
    ASSERT_TRUE(search && building);
    const auto buildingsRead = [&] { return building->comboBox()->count() > 1 && building->isVisibleTo(wizard); };
    const auto take = [&] {
        typeIntoManagerSearch(search, managerEmail);
        ASSERT_TRUE(tapManagerLine(search, managerName));
        EXPECT_TRUE(search->chosenId().has_value());
        EXPECT_EQ(search->text(), managerName);
        EXPECT_TRUE(QTest::qWaitFor(buildingsRead, kPatienceMs)) << "his buildings in the drop-down";
        EXPECT_TRUE(clearButtonOf(search)->isVisibleTo(wizard));
    };
    const auto dropped = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_FALSE(search->chosenId().has_value());
        EXPECT_FALSE(building->isVisibleTo(wizard));
        EXPECT_LE(building->comboBox()->count(), 1) << "no building of his is left to choose";
        EXPECT_FALSE(clearButtonOf(search)->isVisibleTo(wizard));
    };

    take();
    clearButtonOf(search)->click();
    dropped("the clear button");
    EXPECT_TRUE(search->text().isEmpty());
    if (next) {
        next();
        EXPECT_EQ(search->field()->errorText(), QStringLiteral("Lütfen bir bina yöneticisi arayın veya seçin"));
    }

    take();
    QLineEdit* line = search->field()->lineEdit();
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    dropped("the text typed away");
    if (next) {
        QTest::keyClicks(line, managerEmail.left(3));
        next();
        EXPECT_EQ(search->field()->errorText(), QStringLiteral("Lütfen listeden bir yönetici seçin."));
    }
}

} // namespace test
