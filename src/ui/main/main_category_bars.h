#pragma once
// The six category button bars of the main window at work: the builders (LoadBigType,
// LoadLittleType, LoadPanelBar) lay the buttons out by the bars' arithmetic
// (ui/browse/category_bar_layout.h) and set the containers, inner panels, scroll bars and lists
// in the window's layout; the highlighters select again the category marked before a rebuild;
// the buttons' clicks fill the list below and count a use of the category; the right release on a
// panel bar's button pops the bar's menu. The four panel lists are filled here as well.
//
// Buttons are copies of the bar's template look. A rebuild hides the old buttons and deletes them
// later, so a rebuild run from a button's own event (a category deleted from its menu) never
// deletes the button under its handler.
#include <QList>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>

#include "app/run_state.h"
#include "browse/category_bar_layout.h"
#include "ui/common/services.h"

class Settings;
class XButton;

class MainCategoryBars : public QObject, public CategoryBars {
    Q_OBJECT
public:
    // run: the run's shared state, whose bar flags the builders read and clear; config: the
    // settings whose Sort orders the bars' buttons and the panel lists.
    MainCategoryBars(RunState& run, const Settings& config) : m_run(run), m_config(config) {}

    // ---- CategoryBars ----
    // "Big", "Little" (with the id in txtBigid), "Simple", "File", "Tools", "Personal".
    void LoadCategoryBar(MainHost& window, const QString& bar) override;
    void FillList(MainHost& window, const QString& panel, const PanelFill& fill) override;

    void LoadBigType(MainHost& window);
    void LoadLittleType(MainHost& window, qint64 bigId);
    void LoadPanelBar(MainHost& window, CategoryBar bar);

    // The buttons in use of a bar (elements 1..n, in order).
    QList<XButton*> Buttons(CategoryBar bar) const;
    // The selection marker of a button ("" unless it is the bar's selected button).
    static QString Marker(const XButton* button);

    // ---- events (public so that tests can run them), index 1-based ----
    void ButtonClick(MainHost& window, CategoryBar bar, int index);
    void ButtonMouseUp(MainHost& window, CategoryBar bar, int index, int button);

    // How many bar builds have read the database (the gate of LoadBigType keeps it still).
    int buildsRun() const { return m_buildsRun; }
    QString savedLittleId() const { return m_SavedLittleId; }

private:
    // Removes a bar's buttons; returns the marker saved from them.
    QString clearBar(CategoryBar bar);
    // Creates the buttons of `names`/`ids` in the bar's inner panel; returns the layout used.
    BarLayout buildButtons(MainHost& window, CategoryBar bar, const QStringList& names, const QStringList& ids);
    void highlight(MainHost& window, CategoryBar bar, const QString& idBox, const QString& marker);
    void setLooks(CategoryBar bar, int selectedIndex);
    void applyBarGeometry(MainHost& window, CategoryBar bar, const BarLayout& layout);
    // FillList of a panel's bar, then `after` once the rows are shown (not when the file refused them).
    void fillPanel(MainHost& window, CategoryBar bar, const PanelFill& fill, std::function<void()> after);

    std::array<QList<QPointer<XButton>>, kCategoryBarCount> m_buttons;
    RunState& m_run;
    const Settings& m_config;
    QString m_SavedLittleId;
    int m_buildsRun = 0;
};
