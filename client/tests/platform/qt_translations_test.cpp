// Qt's own texts read Turkish once the program has loaded Qt's catalogues:
// the standard buttons and the file dialog the desktop platform opens.
#include "app/qt_translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

TEST(QtTranslations, StandardButtonsAndTheFileDialogSpeakTurkish)
{
    ASSERT_TRUE(installQtTranslations());
    EXPECT_TRUE(installQtTranslations()) << "a second call keeps the one catalogue";

    // Made after the catalogue is installed, as the buttons take their texts when they are
    // created.
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save | QDialogButtonBox::Open);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "İptal");
    // The ampersand marks the shortcut letter, and its place is of no interest here.
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text().remove('&'), "Kaydet");

    QFileDialog dialog(nullptr, QStringLiteral("Dosya Seçin"));
    // A native dialog would have no QLabel children to read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Asked of the catalogue rather than spelled out; an untranslated text comes back as its
    // source, which the next line rules out.
    const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
    EXPECT_NE(lookIn, "Look in:");
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels.append(label->text());
    EXPECT_TRUE(labels.contains(lookIn)) << labels.join(" | ").toStdString();
    EXPECT_FALSE(labels.contains("Look in:"));
    EXPECT_FALSE(labels.contains("File &name:"));
}
