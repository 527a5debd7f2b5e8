// Every window of the program at each of the three font sizes: the main window, the quick-search
// bar, every window of the opener table opened through it, the sign-in dialog and update notice
// shown before the main window, the About window, the hot-key content picker and the compaction
// windows. In each, every label, button, check box and option button shows its whole
// text, every drop-down and text box its current text (a read-only box also a long one while it has
// the focus), and no two visible sibling controls overlap
// unless the window draws them so on purpose (the table below). A picture of each window is written
// under the shot folder. The check itself is shown to find each kind of fault in a small window.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <functional>

#include "app/settings.h"
#include "controls/xp_check_box.h"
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
#include "ui/common/limited_edit.h"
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
    QStringList windows;  // empty: every window
    const char* control;
    QStringList texts;
};
const std::vector<DataTexts> kDataTexts = {
    // The stored-file windows' extension label, for the kinds the file chooser offers.
    {{},
     "lblExtName",
     {"docx", "doc", "xlsx", "xls", "pptx", "ppt", "dwg", "dxf", "jpg", "jpeg", "gif", "bmp", "png", "txt", "exe",
      "无"}},
    // The knowledge windows' big category, named as users name theirs: a brand, the kind of goods
    // and a number.
    {{"frmKnowledge", "frmKnowledgeNew", "frmKnowledgeEdit", "frmKnowledgeView"}, "cbGoodsType", {"飞利浦热水器专区0"}},
    // The longest name each category box takes, in every window that shows one: a big category
    // and the other kinds' categories take 20 characters, a small category 30. A box too narrow
    // shows such a name elided, never cut through a glyph.
    {{}, "cbGoodsType", {"飞利浦热水器全自动滚筒洗衣机配件专区售后"}},
    {{}, "cbGoods", {"飞利浦热水器全自动滚筒洗衣机配件专区售后服务中心第十二号窗口"}},
    {{}, "cbType", {"飞利浦热水器全自动滚筒洗衣机配件专区售后"}},
    // The hot-key window's content boxes show the chosen entry's title.
    {{"frmHotKey"}, "T(0)", {"飞利浦热水器全自动滚筒洗衣机配件专区售后的安装说明"}},
};

// A label, text box or drop-down showing a text of the data for as long as it lives; a drop-down
// takes it as an entry of its own, chosen without its signals (nothing of the window runs).
class ShownText {
public:
    ShownText(QWidget* control, const QString& text)
        : m_label(qobject_cast<QLabel*>(control)), m_edit(qobject_cast<QLineEdit*>(control)),
          m_combo(qobject_cast<QComboBox*>(control))
    {
        if (m_label) {
            m_before = m_label->text();
            m_label->setText(text);
        } else if (m_edit) {
            const QSignalBlocker quiet(m_edit);
            m_before = m_edit->text();
            m_edit->setText(text);
            m_edit->setCursorPosition(0);
        } else if (m_combo) {
            const QSignalBlocker quiet(m_combo);
            m_index = m_combo->currentIndex();
            m_combo->addItem(text);
            m_combo->setCurrentIndex(m_combo->count() - 1);
        }
    }
    ~ShownText()
    {
        if (m_label) {
            m_label->setText(m_before);
        } else if (m_edit) {
            const QSignalBlocker quiet(m_edit);
            m_edit->setText(m_before);
        } else if (m_combo) {
            const QSignalBlocker quiet(m_combo);
            m_combo->removeItem(m_combo->count() - 1);
            m_combo->setCurrentIndex(m_index);
        }
    }
    ShownText(const ShownText&) = delete;
    ShownText& operator=(const ShownText&) = delete;

private:
    QLabel* m_label;
    QLineEdit* m_edit;
    QComboBox* m_combo;
    QString m_before;
    int m_index = -1;
};

const char* const kFontSizes[] = {"small", "middle", "big"};

// The longest title an entry takes: 50 wide characters.
const QString kLongestTitle = QStringLiteral("甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥金木水火土东南西北中天地玄黄宇宙洪荒日月盈昃辰宿列张寒来");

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
            QWidget* control = window->findChild<QWidget*>(QString::fromLatin1(data.control));
            if (!control || (!data.windows.isEmpty() && !data.windows.contains(name)))
                continue;
            for (const QString& text : data.texts) {
                const ShownText shown(control, text);
                faults << qvtest::FitFaults(window, kAllowed);
            }
        }
        faults << ReadOnlyBoxFaults(window, name);
        faults.removeDuplicates();
        for (const QString& f : faults)
            ADD_FAILURE() << GetParam() << ": " << f.toStdString();
        if (Normal() || pictureAtEverySize) {
            const QString dir = qvtest::ShotDir() + QStringLiteral("/windows");
            QDir().mkpath(dir);
            const QString file = pictureAtEverySize ? name + QLatin1Char('-') + ts.config.Text(SettingKey::MainFontSize) : name;
            window->grab().save(dir + QLatin1Char('/') + file + QStringLiteral(".png"));
        }
    }

    // Each read-only box of the window with the longest title an entry takes, with the focus (the
    // view windows give it to their first box when they open): it shows its text whole or elided,
    // never sliced at its edges.
    QStringList ReadOnlyBoxFaults(QWidget* window, const QString& name)
    {
        QStringList faults;
        QApplication::setActiveWindow(window);
        for (LimitedLineEdit* box : window->findChildren<LimitedLineEdit*>()) {
            if (!box->isReadOnly() || !box->isEnabled() || !box->isVisibleTo(window))
                continue;
            const ShownText shown(box, kLongestTitle);
            box->setFocus();
            if (!qvtest::WaitUntil([&] { return box->hasFocus(); })) {
                faults << name + QLatin1Char('.') + box->objectName() + QStringLiteral(": never took the focus");
                continue;
            }
            faults << qvtest::TextFitFaults(box);
        }
        return faults;
    }

    // Opens the named window through the program's opener table, checks it while it is open (the
    // fit check unless `check` is given) and closes it.
    void CheckOpened(const QString& name, const std::function<void(QWidget*)>& check = {})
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
                if (check)
                    check(w);
                else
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

TEST_P(WindowFitTest, EveryCheckBoxShowsItsWindowsBackgroundWithItsCaptionCentred)
{
    int looked = 0;
    auto check = [&](QWidget* window) {
        QApplication::processEvents();
        const QList<QAbstractButton*> pages = {window->findChild<QAbstractButton*>(QStringLiteral("btnFirst")),
                                               window->findChild<QAbstractButton*>(QStringLiteral("btnSecond")),
                                               window->findChild<QAbstractButton*>(QStringLiteral("btnThird"))};
        const bool paged = window->objectName() == QLatin1String("frmSet");
        for (int page = 0; page < (paged ? 3 : 1); ++page) {
            if (paged) {
                ASSERT_TRUE(pages[page]);
                pages[page]->click();
                QApplication::processEvents();
            }
            looked += int(window->findChildren<XPSkinToggle*>().size());
            for (const QString& f : qvtest::CheckBoxLookFaults(window))
                ADD_FAILURE() << GetParam() << ": " << f.toStdString();
        }
    };
    QStringList names = ProgramDataWindowOpeners().Names();
    names.sort();
    for (const QString& name : names)
        CheckOpened(name, check);
    EXPECT_GT(looked, 0);
}

TEST_P(WindowFitTest, EveryLabelBesideABoxIsLevelWithIt)
{
    QStringList names = ProgramDataWindowOpeners().Names();
    names.sort();
    for (const QString& name : names)
        CheckOpened(name, [&](QWidget* window) {
            QApplication::processEvents();
            for (const QString& f : qvtest::LabelRowFaults(window))
                ADD_FAILURE() << GetParam() << ": " << f.toStdString();
        });
}

// Each kind of fault the check looks for, made in a small window: it is reported, naming the
// control, and once the control has its room the window is reported clean. The text check of one
// control alone finds the same text faults.
TEST(WindowFitCheck, ReportsEachKindOfFaultAndNothingOnceItIsMended)
{
    const QString longText = QStringLiteral("飞利浦热水器专区0");
    struct Case {
        const char* fault;
        const char* control;                           // the control the report names
        std::function<QWidget*(QWidget&)> make;        // builds the fault into the window
        std::function<void(QWidget&, QWidget&)> mend;  // gives the control its room
        bool textFault;
    };
    const Case cases[] = {
        {"a label too narrow for its text", "lblNarrow",
         [&](QWidget& win) {
             auto* l = new QLabel(longText, &win);
             l->setGeometry(10, 10, 40, 20);
             return l;
         },
         [](QWidget&, QWidget& c) { c.resize(c.sizeHint().width() + 4, 20); }, true},
        {"two overlapping buttons", "btnSecond",
         [](QWidget& win) {
             auto* a = new QPushButton(QStringLiteral("确定"), &win);
             a->setObjectName(QStringLiteral("btnFirst"));
             a->setGeometry(10, 10, 80, 26);
             auto* b = new QPushButton(QStringLiteral("取消"), &win);
             b->setGeometry(80, 10, 80, 26);
             return b;
         },
         [](QWidget&, QWidget& c) { c.move(100, 10); }, false},
        {"a drop-down too narrow for its current text", "cbNarrow",
         [&](QWidget& win) {
             auto* c = new QComboBox(&win);
             c->addItems({QStringLiteral("请选择大类"), longText});
             c->setCurrentIndex(1);
             c->setGeometry(10, 10, 80, 22);
             return c;
         },
         [](QWidget&, QWidget& c) { c.resize(c.sizeHint().width() + 4, 22); }, true},
        {"a text box too narrow for its text", "txtNarrow",
         [&](QWidget& win) {
             auto* e = new QLineEdit(longText, &win);
             e->setGeometry(10, 10, 60, 22);
             return e;
         },
         [&](QWidget&, QWidget& c) { c.resize(c.fontMetrics().horizontalAdvance(longText) + 12, 22); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QWidget window;
        window.setObjectName(QStringLiteral("frmSample"));
        window.resize(400, 60);
        QWidget* control = c.make(window);
        if (control->objectName().isEmpty())
            control->setObjectName(QString::fromLatin1(c.control));
        const QStringList faults = qvtest::FitFaults(&window, {});
        ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
        EXPECT_TRUE(faults[0].contains(QString::fromLatin1(c.control))) << faults[0].toStdString();
        EXPECT_EQ(qvtest::TextFitFaults(control).size(), c.textFault ? 1 : 0);

        c.mend(window, *control);
        EXPECT_EQ(qvtest::FitFaults(&window, {}), QStringList());
        EXPECT_EQ(qvtest::TextFitFaults(control), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(FontSizes, WindowFitTest, ::testing::ValuesIn(kFontSizes),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
