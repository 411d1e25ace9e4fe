#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest>
#include <cstring>
#include <filesystem>

#include "core/base/fixed_text.h"
#include "core/platform/fake_process_memory.h"
#include "core/platform/scripted_dialogs.h"
#include "core/settings/settings_file.h"
#include "gui/app_state.h"
#include "gui/main_window.h"
#include "gui/widgets/edit_values.h"
#include "gui/widgets/fonts.h"

class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    FakeProcessMemory memory_;

    std::unique_ptr<AppState> MakeState(const QTemporaryDir& dir, ScriptedDialogs& dialogs) {
        auto state = AppState::Create();
        const std::string folder = dir.path().toStdString();
        const SettingsLocation where{folder + "/Trw.cfg", folder + "/Searches/"};
        state->INIFile = where.INIFile;
        LoadSettings(state->Settings, state->Defaults, where);
        state->OpenHookSession(memory_, dialogs);
        return state;
    }

  private slots:
    void opensWithFivePagesInOrder() {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        auto state = MakeState(dir, dialogs);
        MainWindow window(*state, dialogs);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Trawler v1.05"));
        const QStringList expected{"Hook", "Search", "Results", "Memory Editor", "Cheat"};
        QCOMPARE(window.tabs()->count(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(window.tabs()->tabText(i), expected[i]);
            QVERIFY(window.page(i) != nullptr);
        }
        QCOMPARE(window.page(5), nullptr);
        QCOMPARE(window.page(0)->objectName(), QStringLiteral("HookTab"));
        QCOMPARE(window.page(4)->objectName(), QStringLiteral("CheatTab"));
        QVERIFY(window.page(0)->isVisible());
    }

    void hexViewsTakeTheDefaultFont() {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        auto state = MakeState(dir, dialogs);
        std::memset(&state->Settings.FontInfo, 0, sizeof state->Settings.FontInfo);
        MainWindow window(*state, dialogs);
        const QFont expected = FontFromInfo(state->Defaults.FontInfo);
        QVERIFY(expected != FontFromInfo(state->Settings.FontInfo));
        for (const char* name : {"MemData", "CodeText", "ResultsList"}) {
            auto* w = window.findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(w != nullptr, name);
            QCOMPARE(w->font().family(), expected.family());
            QCOMPARE(QFontInfo(w->font()).fixedPitch(), QFontInfo(expected).fixedPitch());
        }
    }

    void clickingATabShowsOnlyItsPage() {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        auto state = MakeState(dir, dialogs);
        MainWindow window(*state, dialogs);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTabBar* bar = window.tabs()->tabBar();
        for (int target : {4, 1, 3, 0, 2}) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(target).center());
            QCOMPARE(window.tabs()->currentIndex(), target);
            for (int i = 0; i < MainWindow::kPageCount; ++i) {
                QCOMPARE(window.page(i)->isVisible(), i == target);
            }
        }
    }

    void closingSavesTheSettings() {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        auto state = MakeState(dir, dialogs);
        state->Settings.ResWriteRate = 333;
        const std::string ini = state->INIFile;
        QVERIFY(!std::filesystem::exists(ini));
        {
            MainWindow window(*state, dialogs);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(window.close());
        }
        QVERIFY(dialogs.shown.empty());
        QCOMPARE(std::filesystem::file_size(ini), sizeof(ConfigData));
        auto reloaded = AppState::Create();
        QCOMPARE(LoadSettings(reloaded->Settings, reloaded->Defaults,
                              {ini, dir.path().toStdString() + "/Searches/"}),
                 0);
        QCOMPARE(reloaded->Settings.ResWriteRate, 333u);
    }

    void closingReportsAFailedSave() {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        auto state = MakeState(dir, dialogs);
        // A folder where the file should be: the save cannot replace it.
        std::filesystem::create_directories(state->INIFile + "/x");
        MainWindow window(*state, dialogs);
        window.show();
        QVERIFY(window.close());  // the program closes anyway
        QCOMPARE(dialogs.shown.size(), size_t{1});
        QCOMPARE(dialogs.shown[0].caption, std::string("Error"));
        QCOMPARE(dialogs.shown[0].text, "The configuration file " + state->INIFile +
                                            " was not saved: it is a folder, and it is not "
                                            "replaced. (SaveSettings)");
    }

    void hexBoxTakesHexDigitsOnly() {
        QLineEdit box;
        InstallHexFilter(&box, 8);
        box.show();
        QTest::keyClicks(&box, "1aGz-F");
        QCOMPARE(box.text(), QStringLiteral("1aF"));
        QCOMPARE(GetHexWindow(&box), u64{0x1AF});

        // A paste holding a letter beyond F, or too long, leaves the text as it was.
        for (const char* pasted : {"12G4", "123456789"}) {
            QGuiApplication::clipboard()->setText(QString::fromLatin1(pasted));
            box.selectAll();
            box.paste();
            QCOMPARE(box.text(), QStringLiteral("1aF"));
        }
        QGuiApplication::clipboard()->setText(QStringLiteral("beef"));
        box.selectAll();
        box.paste();
        QCOMPARE(box.text(), QStringLiteral("beef"));
        SetHexWindow(&box, 0x10);  // the filter's limit is the width
        QCOMPARE(box.text(), QStringLiteral("00000010"));
        QTest::keyClicks(&box, "1");
        QCOMPARE(box.text(), QStringLiteral("00000010"));
    }

    void editBoxValues() {
        QLineEdit box;
        box.setMaxLength(8);
        SetHexWindow(&box, 0x3B0A0000);
        QCOMPARE(box.text(), QStringLiteral("3B0A0000"));
        SetHexWindow(&box, 0x10);
        QCOMPARE(box.text(), QStringLiteral("00000010"));
        QCOMPARE(isHexWindow(&box), 1);
        box.setText(QString());
        QCOMPARE(GetHexWindow(&box), u64{0});
        QCOMPARE(isHexWindow(&box), 0);

        QLineEdit wide;  // no limit set: sixteen digits at most
        SetHexWindow(&wide, 0x1234);
        QCOMPARE(wide.text(), QStringLiteral("0000000000001234"));

        box.setMaxLength(30);
        SetDecWindowU(&box, 18446744073709551615ull);
        QCOMPARE(GetDecWindow(&box), u64{18446744073709551615ull});
        box.setText(QStringLiteral("1.5"));
        QCOMPARE(GetFloatWindow(&box, 4), u64{0x3FC00000});
        QCOMPARE(GetFloatWindow(&box, 8), u64{0x3FF8000000000000});
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
