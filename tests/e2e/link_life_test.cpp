// A new connection in the middle of a dump, over TCP with nesmo7-sim.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "config/config_page.h"
#include "e2e/dump_rig.h"
#include "main_page/main_page.h"
#include "shell/main_window.h"
#include "support/test_support.h"

namespace nesmo::test {
namespace {

// Over TCP, with the simulator pacing its output, the connection button is clicked off and on
// again one second into a long dump of tag 4.
TEST(LinkLife, ANewConnectionInTheMiddleOfADumpStartsClean)
{
    DumpRig rig(DumpRig::OverTcp{}, {"--pace"});
    ASSERT_EQ(rig.state.FirmwareVersion, 128);
    QPushButton* connection = rig.window->mainPage()->SerialConnectionButton();
    // A second into a long dump the operator closes the connection and opens it again.
    QTimer::singleShot(1000, [&] {
        connection->click();
        connection->click();
    });
    // A result of 0 together with the cleared flag shows that the dump was cut, not completed.
    EXPECT_EQ(rig.window->link().SendCommand("tagdump  4 \r"), 0);
    EXPECT_FALSE(rig.state.Downloading);
    const QByteArray partial = readFile(rig.dir.filePath("scratch.txt"));
    EXPECT_TRUE(partial.startsWith("\"Model Number\"")) << partial.left(80).constData();
    // Only the start of the dump was kept, well short of the whole tag.
    EXPECT_LT(partial.count('\n'), 3000);

    // Loading the configuration after the reconnect proves that the new link exchanges cleanly,
    // with no leftover dump bytes.
    rig.window->ViewConfigExecute();
    ConfigPage& p = *rig.window->configPage();
    EXPECT_EQ(p.statusText(), QStringLiteral("Configuration has been loaded from instrument."));
    // The flow rate is formatted through QLocale, so the decimal separator follows the test
    // machine's locale.
    EXPECT_EQ(p.FlowRateEdit()->text(), QLocale().toString(1.70, 'f', 2));
    EXPECT_EQ(p.UnitsBox()->currentText(), QStringLiteral("MASS [mg/m3]"));
    EXPECT_EQ(p.Label25()->text(), QStringLiteral("Factory default"));
    EXPECT_EQ(p.LabelSN()->text(), QStringLiteral("Serial No. 20871 "));
    EXPECT_EQ(p.LabelVer()->text(), QStringLiteral("Version 1.28"));
    EXPECT_TRUE(rig.dialogs.errors.isEmpty()) << rig.dialogs.errors.join('|').toStdString();
}

}  // namespace
}  // namespace nesmo::test
