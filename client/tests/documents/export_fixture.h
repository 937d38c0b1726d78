/*
 * Builds an ExportEnvironment whose folders, save dialog and clock belong to the test, so exports
 * end up below a temporary root. SetUp wires env to the fixture's own members; a test then scripts
 * the dialog, runs an export and looks at the files.
 */
#pragma once

#include "documents/document_assets.h"
#include "documents/document_files.h"
#include "support/wait_for.h"
#include "utils/firm_time.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

// Exports into folders of the test's own: a documents folder, the program's
// folder (for the dated export folder), a scripted save dialog and a fixed day.
class ExportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        DocumentAssets::setRoot(docs_test::clientSourceDir());
        ASSERT_TRUE(root.isValid());
        folders = std::make_unique<FixedWellKnownFolders>(root.filePath(QStringLiteral("Belgeler")),
                                                          root.filePath(QStringLiteral("tmp")), QString());
        QDir().mkpath(root.filePath(QStringLiteral("Belgeler")));
        env.dialog = &dialog;
        // env keeps raw pointers to members of the fixture, so an export must be finished before
        // the test ends.
        env.folders = folders.get();
        env.programFolder = root.filePath(QStringLiteral("program"));
        env.clock = [] { return FirmTime::wallTime(QDate(2026, 12, 15), QTime(10, 30)); };
    }
    // The asset root is set through a static call; resetting it keeps one test's root from
    // reaching the next.
    void TearDown() override { DocumentAssets::setRoot(QString()); }

    QString datedFolder() const { return env.programFolder + QStringLiteral("/BELGELER/YAPI LİSTESİ/15.12.26"); }
    QString downloads() const { return root.filePath(QStringLiteral("Belgeler/Downloads")); }

    QTemporaryDir root;
    std::unique_ptr<FixedWellKnownFolders> folders;
    docs_test::FakeSaveDialog dialog;
    ExportEnvironment env;
};
