/*
 * Builds the real MainWindow on a fresh AppState, scripted dialogs and a settings file in a
 * temporary directory, shows it offscreen and checks its frame, menus, pages, command-line words,
 * settings round trip, terminal capture and how replies reach the pages. WindowRig owns all of
 * these, and tests reach the serial side through link(), whose deliver feeds reply text into the
 * receive path. Dialog output is read back from the recorded messages and port-dialog requests of
 * ScriptedDialogs, so no real box ever opens. ModalDialogs adds a nested event loop to test that
 * queued message boxes open one after another.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "config/config_page.h"
#include "logged_data/data_text_page.h"
#include "main_page/main_page.h"
#include "panel/panel_control.h"
#include "panel/panel_window.h"
#include "shell/main_window.h"
#include "shell/window_view.h"
#include "support/gui_support.h"

namespace nesmo::test {
namespace {

struct WindowRig {
    explicit WindowRig(const QByteArray& ini = QByteArray(), QStringList args = {})
    {
        // A file is written only for non-empty ini text, so the default rig starts with no
        // settings file at all.
        path = dir.filePath("NesmoComm.INI");
        if (!ini.isEmpty()) writeFile(path, ini);
        // The window is the last member, so it is destroyed first, while the state, dialogs and
        // directory it uses still exist.
        window = std::make_unique<MainWindow>(state, dialogs, path, args);
    }
    void show()
    {
        window->show();
        waitUntil([&] { return window->isVisible(); });
        // A second round runs events that handlers of the first round posted, so work queued at
        // show time is done before the test looks.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QTemporaryDir dir;
    QString path;
    AppState state;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;
};

// Builds one caption per entry: "-" for a separator, " >" after a submenu, " (off)" after a
// disabled plain item and " [x]" or " [ ]" after a checkable one; a disabled "&Save" reads "&Save
// (off)".
QStringList menuCaptions(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions()) {
        QString c = a->isSeparator() ? QStringLiteral("-") : a->text();
        if (a->menu()) c += QStringLiteral(" >");
        if (!a->isSeparator() && !a->isEnabled() && !a->menu()) c += QStringLiteral(" (off)");
        if (a->isCheckable()) c += a->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
        out << c;
    }
    return out;
}

TEST(MainWindow, FrameMenusAndPages)
{
    WindowRig rig;
    // Page 2 is made current before showing to prove that show returns to Main.
    rig.window->PageControl()->setCurrentIndex(2);
    rig.show();  // opens on Main, whatever page was current before
    MainWindow& w = *rig.window;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Nesmo Port"));
    EXPECT_EQ(w.minimumSize(), QSize(600, 460));
    QStringList captions;
    for (int i = 0; i < w.PageControl()->count(); ++i)
        captions << w.PageControl()->tabText(i);
    EXPECT_EQ(captions, (QStringList{"Main", "Data text", "Data graph", "Configure instrument",
                                     "Site List"}));
    EXPECT_EQ(w.PageControl()->currentIndex(), 0);

    QStringList top;
    QList<QMenu*> menus;
    for (QAction* a : w.menuBar()->actions()) {
        top << a->text();
        menus << a->menu();
    }
    EXPECT_EQ(top,
              (QStringList{"&File", "&Edit", "&View", "&Settings", "&Text", "&Graph", "&Help"}));
    // Index 0 of the menu bar is File.
    const QStringList file = menuCaptions(menus[0]);
    EXPECT_EQ(file.size(), 14);
    EXPECT_EQ(file[1], QStringLiteral("&Delete data from Nesmo-7 >"));
    EXPECT_EQ(file[0], QStringLiteral("&Get data from Nesmo-7"));
    EXPECT_EQ(file[4], QStringLiteral("&Save (off)"));
    EXPECT_EQ(file[5], QStringLiteral("Save &As"));
    EXPECT_EQ(file[6], QStringLiteral("&Export as CSV\u2026"));
    EXPECT_EQ(file[7], QStringLiteral("Save &report\u2026"));
    EXPECT_EQ(file[13], QStringLiteral("E&xit"));
    EXPECT_EQ(menuCaptions(menus[1]),
              (QStringList{"Cu&t (off)", "&Copy", "&Paste (off)", "Select &All"}));
    EXPECT_EQ(menuCaptions(menus[2]).last(), QStringLiteral("Com &terminal [ ]"));
    EXPECT_EQ(menuCaptions(menus[5]),
              (QStringList{"D&ata [x]", "&Temp [x]", "&Humidity [x]", "&AtmoP [x]", "-",
                           "&Point markers [ ]", "&Steps [x]", "&One axis per series [ ]", "-",
                           "&Exposure summary", "Save chart as &image\u2026"}));
    EXPECT_EQ(menuCaptions(menus[6]).size(), 5);
}

TEST(MainWindow, StartWithoutSettingsLeavesTheLinkClosedAndExitWritesThem)
{
    WindowRig rig;
    rig.show();
    MainPage* page = rig.window->mainPage();
    EXPECT_EQ(page->SerialConnectionButton()->text(),
              QStringLiteral("Serial Connection:  none   "));
    EXPECT_FALSE(rig.window->link().port().isOpen());
    EXPECT_FALSE(page->NetworkBox()->isVisibleTo(page));
    EXPECT_EQ(rig.state.DeviceFilterNumber, 0);
    EXPECT_TRUE(rig.dialogs.messages.isEmpty());
    rig.window->close();
    // Closing writes the settings; startsWith pins the order and defaults of the first Setup keys.
    EXPECT_TRUE(readFile(rig.path).startsWith(
        "[Setup]\nComPort=0\nBaud=19200\nDeviceNumber=1\nDeviceFilter=0\n"
        "TerminalCaptureFile=APD.CAP\nSiteFile=SiteFile.txt\n"));
}

TEST(MainWindow, CommandLineWordsAreWholeAndCaseless)
{
    // The word matches in any letter case.
    for (const char* word : {"net", "NET", "Net"}) {
        AppState s;
        MainWindow::applyCommandLine({"/usr/bin/NesmoComm", QString::fromLatin1(word)}, s);
        EXPECT_TRUE(s.NetworkMode) << word;
    }
    // Words that merely contain or extend "net" do not switch network mode.
    for (const char* word : {"-net", "network", "auto485"}) {
        AppState s;
        MainWindow::applyCommandLine({QString::fromLatin1(word)}, s);
        EXPECT_FALSE(s.NetworkMode) << word;
    }
    WindowRig rig(QByteArray(), {"NesmoComm", "NET"});
    // Network mode from the command line also sets ReplyTimeoutTicks to 180, shows the network box
    // and fills in port 1000.
    EXPECT_EQ(rig.state.ReplyTimeoutTicks, 180);
    EXPECT_FALSE(rig.window->mainPage()->NetworkBox()->isHidden());
    EXPECT_EQ(rig.window->mainPage()->NetPort()->text(), QStringLiteral("1000"));
}

TEST(MainWindow, AFileOnTheCommandLineOpensOnTheDataTextPage)
{
    const QStringList args = {"NesmoComm", "net", "--desktop", "-h", "--nonsense", "UNT00104.txt"};
    // The program name, "net" and the accepted options are not files; only "--nonsense" is
    // reported as unknown.
    EXPECT_EQ(MainWindow::commandLineFiles(args), QStringList{"UNT00104.txt"});
    EXPECT_EQ(MainWindow::unknownOptions(args), QStringList{"--nonsense"});

    QTemporaryDir dir;
    const QString file = dir.filePath("UNT00104.txt");
    writeFile(file, "\"Model Number\", \"Nesmo-7   \"\nnotes\n");
    WindowRig rig(QByteArray(), {"NesmoComm", file});
    rig.show();
    EXPECT_EQ(rig.state.CurrentFileName, file);
    EXPECT_TRUE(rig.window->dataTextPage()->pageText().startsWith("\"Model Number\""));
    // One that cannot be read says so and leaves the page empty.
    WindowRig missing(QByteArray(), {"NesmoComm", dir.filePath("gone.txt")});
    missing.show();
    EXPECT_EQ(missing.dialogs.messages.size(), 1);
    EXPECT_TRUE(missing.window->dataTextPage()->pageText().isEmpty());
}

TEST(MainWindow, DeviceFilterComesFromTheSettings)
{
    // With DeviceFilter=1 the filter number is taken from DeviceNumber and the device check box is
    // hidden.
    WindowRig rig("[Setup]\nDeviceFilter=1\nDeviceNumber=3\n");
    rig.show();
    EXPECT_EQ(rig.state.DeviceFilterNumber, 3);
    EXPECT_TRUE(rig.window->mainPage()->DeviceCheckBox()->isHidden());
    rig.window->close();
    // Closing writes both keys back in this order.
    EXPECT_TRUE(readFile(rig.path).contains("DeviceNumber=3\nDeviceFilter=1\n"));
}

TEST(MainWindow, TerminalViewShowsHidesAndCaptures)
{
    WindowRig rig;
    rig.show();
    DataTextPage* page = rig.window->dataTextPage();
    QAction* item = rig.window->action("ComTerminal");
    EXPECT_FALSE(page->terminalShown());
    item->trigger();
    EXPECT_TRUE(page->terminalShown());
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(rig.window->PageControl()->currentIndex(), 1);

    const QString cap = rig.dir.filePath("term.cap");
    page->setCaptureFileName(cap);
    // The first click starts capturing and the second stops it; the file gets sent and received
    // text in the order they passed.
    page->TerminalCaptureToolButtonClick();
    rig.window->link().showInTerminal("v 144\r");
    rig.window->link().deliver("V 144 \"1.28\"\r\n>");
    page->TerminalCaptureToolButtonClick();
    EXPECT_EQ(readFile(cap), QByteArray("v 144\r\nV 144 \"1.28\"\r\n>"));
    // Started afresh the next time.
    page->TerminalCaptureToolButtonClick();
    page->TerminalCaptureToolButtonClick();
    EXPECT_TRUE(readFile(cap).isEmpty());

    page->TerminalVisibleToolButtonClick();
    EXPECT_FALSE(page->terminalShown());
    EXPECT_FALSE(item->isChecked());
}

TEST(MainWindow, VersionReplyReachesTheConfigurationPageAndStatusBar)
{
    WindowRig rig;
    rig.show();
    rig.window->link().deliver("V 144 \"1.26\"\r\nV 141 SERIALNUMBER \"20871\"\r\n>");
    EXPECT_TRUE(rig.dialogs.messages.isEmpty());  // not inside the receive path
    ConfigPage* config = rig.window->configPage();
    // One delivered reply updates the configuration page, the alarm label, the STEL edit and the
    // status bar together.
    EXPECT_EQ(config->LabelVer()->text(), QStringLiteral("Version 1.26"));
    EXPECT_FALSE(config->Alarm128()->isHidden());
    EXPECT_FALSE(config->StelAlarmLevelEdit()->isEnabled());
    EXPECT_EQ(rig.window->mainPage()->StatusBarMainText()->text(),
              QStringLiteral("Serial No. 20871 Version 1.26"));
    // The notice is shown after the receive handler returned, once.
    EXPECT_TRUE(waitUntil([&] { return rig.dialogs.messages.size() == 1; }));
    EXPECT_EQ(rig.dialogs.messages[0],
              QStringLiteral("An upgrade to the Nesmo-7 firmware is available."));
}

TEST(MainWindow, PanelWithoutAPortAsksForOneOnlyOnce)
{
    WindowRig rig;
    rig.show();
    // The operator cancels the port dialog: the panel is hidden again without a second dialog.
    rig.window->panelControl()->ViewInstControlPanelClick();
    // The port dialog is asked for once even though the panel is shown and then hidden again.
    EXPECT_EQ(rig.dialogs.portDialogs.size(), 1);
    EXPECT_FALSE(rig.window->panel()->isVisible());
    EXPECT_EQ(rig.window->mainPage()->ShowPanelButton()->text(),
              QStringLiteral("Show instrument panel"));
    EXPECT_FALSE(rig.window->action("ViewInstControlPanel")->isChecked());
}

// Message boxes that run their own event loop while open, as real ones do.
struct ModalDialogs : ScriptedDialogs {
    // Records the text, tracks how many boxes are open at once, runs the test hook and then keeps
    // a nested event loop running for 30 ms, as a modal box does.
    void message(const QString& text) override
    {
        messages << text;
        deepest = qMax(deepest, ++depth);
        if (whileOpen) whileOpen();
        QEventLoop open;
        QTimer::singleShot(30, &open, &QEventLoop::quit);
        open.exec();
        --depth;
    }
    std::function<void()> whileOpen;
    int depth = 0;
    int deepest = 0;
};

TEST(WindowView, MessageBoxesOpenOneAtATime)
{
    ModalDialogs dialogs;
    WindowView view(dialogs);
    // The hook posts a second message while the first box is still open.
    dialogs.whileOpen = [&] {
        if (dialogs.messages.size() == 1) view.postMessage(QStringLiteral("second"));
    };
    view.postMessage(QStringLiteral("first"));
    // postMessage only queues; nothing shows until the event loop runs.
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return dialogs.messages.size() == 2 && dialogs.depth == 0; }));
    EXPECT_EQ(dialogs.messages, (QStringList{"first", "second"}));
    // A deepest of 1 proves the second box waited for the first to close.
    EXPECT_EQ(dialogs.deepest, 1);
}

}  // namespace
}  // namespace nesmo::test
