// Every window of the program at each of the three font sizes: the main window, the quick-search
// bar, every window of the opener table opened through it, the sign-in dialog and update notice
// shown before the main window, the About window, the hot-key content picker and the compaction
// windows. In each, every label, button, check box and option button shows its whole
// text, and no two visible sibling controls overlap unless the window draws them so on purpose
// (the table below). A picture of each window is written under the shot folder.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "app/settings.h"
#include "bar/frm_query.h"
#include "maintenance/frm_compact.h"
#include "settings/frm_about.h"
#include "settings/frm_login.h"
#include "settings/frm_select_content.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/browse/browse_fixture.h"
#include "ui/common/data_window.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_fixture.h"
#include "program/view_windows.h"
#include "window_fit.h"

namespace {

// Overlaps the windows draw on purpose.
const std::vector<qvtest::AllowedOverlap> kAllowed = {
    {"frmMain", "TabStrip1", "chkTop", "the always-on-top box stands in the free right end of the tab row"},
    {"frmMain", "imgMin", "imgGoUp", "the title bar's buttons adjoin; their twips round to one shared pixel column"},
    {"frmCustomSort", "picCount", "frameLV", "the row count sits on the list frame's top edge, above the list"},
};

// Texts a control shows from data, not from the window's design: the check sets the widest in turn.
struct DataTexts {
    const char* control;
    QStringList texts;
};
const std::vector<DataTexts> kDataTexts = {
    // The stored-file windows' extension label, for the kinds the file chooser offers.
    {"lblExtName", {"docx", "doc", "xlsx", "xls", "pptx", "ppt", "dwg", "dxf", "jpg", "jpeg", "gif", "bmp", "png",
                    "txt", "exe", "无"}},
};

const char* const kFontSizes[] = {"small", "middle", "big"};

// The data windows' host of the program: the real main window and its selection.
struct MainWindowHost : ProgramWindowHost {
    frmMain* main = nullptr;
    MainHost* Main() override { return main; }
    QWidget* MainWindow() override { return main; }
    int MainHeightTwips() override { return 9450; }
    QWidget* Bar() override { return nullptr; }
    BrowseSelection* MainSelection() override { return main ? &main->Selection() : nullptr; }
    const BarSelection* BarFields() override { return nullptr; }
    void RebuildCategoryBar(CategoryBar, qint64) override {}
};

class WindowFitTest : public BrowseDbTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        qvtest::LoadMainSettings(ts.config);
        qvtest::StartOnTab(ts.config, "1", "1");
        ts.config.SetText(SettingKey::MainFontSize, QString::fromLatin1(GetParam()));
        BrowseDbTest::SetUp();
        ts.services.viewWindows = &views;
        main = std::make_unique<frmMain>(ts.services);
        host.main = main.get();
        ts.services.dataHost = &host;
        main->Form_Load();
        main->show();
    }
    void TearDown() override
    {
        main.reset();
        BrowseDbTest::TearDown();
    }

    bool Normal() const { return ts.config.Text(SettingKey::MainFontSize) == QLatin1String("small"); }

    // Checks a shown window and, at the normal size, writes its picture as <name>.png.
    void Check(QWidget* window, const QString& name, bool pictureAtEverySize = false)
    {
        ASSERT_TRUE(qvtest::WaitUntil([&] { return window->isVisible(); })) << name.toStdString();
        QApplication::processEvents();
        QStringList faults = qvtest::FitFaults(window, kAllowed);
        for (const DataTexts& data : kDataTexts) {
            auto* label = window->findChild<QLabel*>(QString::fromLatin1(data.control));
            if (!label)
                continue;
            const QString shown = label->text();
            for (const QString& text : data.texts) {
                label->setText(text);
                faults << qvtest::FitFaults(window, kAllowed);
            }
            label->setText(shown);
        }
        faults.removeDuplicates();
        for (const QString& f : faults)
            ADD_FAILURE() << GetParam() << ": " << f.toStdString();
        checked << name;
        if (Normal() || pictureAtEverySize) {
            const QString dir = qvtest::ShotDir() + QStringLiteral("/windows");
            QDir().mkpath(dir);
            const QString file = pictureAtEverySize ? name + QLatin1Char('-') + ts.config.Text(SettingKey::MainFontSize) : name;
            window->grab().save(dir + QLatin1Char('/') + file + QStringLiteral(".png"));
        }
    }

    // Opens the named window through the program's opener table, checks it while it is open and
    // closes it.
    void CheckOpened(const QString& name)
    {
        const QWidgetList before = QApplication::topLevelWidgets();
        bool seen = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != name || !w->isVisible())
                    continue;
                if (auto* d = qobject_cast<DataWindow*>(w); d && !d->IsLoaded())
                    continue;
                watch.stop();
                seen = true;
                Check(w, name);
                w->close();
                return;
            }
        });
        watch.start(5);
        ASSERT_TRUE(ProgramDataWindowOpeners().Open(name, ts.services)) << name.toStdString();
        ASSERT_TRUE(qvtest::WaitUntil([&] { return seen; })) << name.toStdString();
        // A modeless window outlives its opener's call, and closing one may open another (the
        // hot-key window hands back to the settings window): they go with the services they were
        // made on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QPointer<QWidget>> left;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && (qobject_cast<DataWindow*>(w) || w->objectName().startsWith("frm")))
                left << w;
        for (const QPointer<QWidget>& w : left)
            delete w.data();
    }

    qvtest::TestServices ts;
    Settings& Config() override { return ts.config; }
    MainWindowHost host;
    ProgramViewWindows views{ts.services};
    std::unique_ptr<frmMain> main;
    QStringList checked;
};

TEST_P(WindowFitTest, EveryWindowShowsItsTextsWholeAndNoControlOverAnother)
{
    Check(main.get(), QStringLiteral("frmMain"), true);

    frmQuery bar(ts.services, &main->Selection());
    bar.show();
    Check(&bar, QStringLiteral("frmQuery"), true);
    bar.hide();

    QStringList names = ProgramDataWindowOpeners().Names();
    names.sort();
    for (const QString& name : names)
        CheckOpened(name);

    {
        frmLogin d(ts.services);
        d.Load();
        d.show();
        Check(&d, QStringLiteral("frmLogin"));
    }
    {
        frmUpdate d(ts.services);
        d.show();
        Check(&d, QStringLiteral("frmUpdate"));
    }
    {
        frmAbout d(ts.services);
        d.show();
        Check(&d, QStringLiteral("frmAbout"));
    }
    for (bool personal : {false, true}) {
        std::unique_ptr<frmCompact> d = personal ? std::make_unique<frmCompactPer>(ts.services)
                                                 : std::make_unique<frmCompact>(ts.services);
        d->show();
        Check(d.get(), d->objectName());
    }
    {
        QLineEdit target;
        frmSelectContent d(ts.services, &target);
        d.Load();
        d.show();
        Check(&d, QStringLiteral("frmSelectContent"));
    }
}

INSTANTIATE_TEST_SUITE_P(FontSizes, WindowFitTest, ::testing::ValuesIn(kFontSizes),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
