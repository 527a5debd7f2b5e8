#pragma once
// Small fakes of the services the windows use, for tests: a sound player that records what it
// was asked to play, folder and file pickers that answer a set choice, and a fixed topmost rule.
#include <QString>
#include <QStringList>

#include "ui/common/message_boxes.h"
#include "ui/common/file_pickers.h"

namespace qvtest {

class RecordingSoundPlayer : public qvui::BoxSoundPlayer {
public:
    void play(const QString& wavPath) override { played << wavPath; }
    QStringList played;
};

// Answers every pick with `chosen` ("" is a cancel) and remembers the titles asked with.
class FakeFolderPicker : public qvui::FolderPicker {
public:
    QString ChooseFolder(QWidget*, const QString& title) override
    {
        titles << title;
        return chosen;
    }
    QString chosen;
    QStringList titles;
};

// Answers every file pick with `chosen` ("" is a cancel) and remembers the titles and filters asked
// with.
class FakeFilePicker : public qvui::FilePicker {
public:
    QString ChooseFile(QWidget*, const QString& title, const QString& filter) override
    {
        titles << title;
        filters << filter;
        return chosen;
    }
    QString ChooseFileSelecting(QWidget* owner, const QString& title, const QString& filter,
                                const QString& selectedFilter) override
    {
        selectedFilters << selectedFilter;
        return ChooseFile(owner, title, filter);
    }
    QString ChooseFileAs(QWidget* owner, const qvui::FileDialogSetup& setup) override
    {
        setups.push_back(setup);
        return ChooseFile(owner, setup.title, setup.filter);
    }
    QString chosen;
    QStringList titles;
    QStringList filters;
    QStringList selectedFilters;  // the group chosen at the opening, for the picks that name one
    QList<qvui::FileDialogSetup> setups;  // how the choosers that say more were opened
};

class FixedTopCheck : public qvui::TopmostCheck {
public:
    bool MainWindowTopTicked() const override { return ticked; }
    bool ticked = false;
};

}  // namespace qvtest
