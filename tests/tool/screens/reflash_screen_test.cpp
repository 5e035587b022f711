// SPDX-License-Identifier: GPL-3.0-or-later
// The reflash screen in the main window: reflash mode holds the bar, nothing but the screen's
// own buttons leaves it, and leaving gives the bar back as the link status says.
#include "reflash/reflash_screen.h"
#include "support/main_window_fixture.h"
#include "support/modal_answer.h"
#include "wiring_diagram/diagram_view.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <zip.h>

namespace tolvar {
namespace {

using testing::CloseNextModal;
using testing::MainWindowTest;
using testing::Pump;

class ReflashScreenTest : public MainWindowTest {
protected:
    void SetUp() override {
        qputenv("XDG_DATA_HOME", config.filePath("data").toUtf8());
        Start();
        main->SetSpecialTestFactory("Reflash",
                                    [](SystemContext& m) { return new ReflashScreen(m); });
        main->HandleCommStatus(7);
        screen = new ReflashScreen(*main);
        main->ShowScreen(screen);
        Pump();
    }
    QString Status() { return main->CommStatusLabel()->text(); }

    ReflashScreen* screen = nullptr;
};

TEST_F(ReflashScreenTest, ReflashModeHoldsTheBarUntilTheScreenIsLeft) {
    EXPECT_EQ(Status(), "Reflash mode");
    for (BarButton held : {BarButton::DTC, BarButton::Data, BarButton::TPSInit, BarButton::Config,
                           BarButton::Manuals, BarButton::ECUToggle})
        EXPECT_FALSE(Enabled(held)) << static_cast<int>(held);
    EXPECT_TRUE(Enabled(BarButton::Exit));
    // A lost cable is shown, but the special tests and the vehicle menu stay shut.
    main->HandleCommStatus(3);
    EXPECT_EQ(Status(), main->Translate("NoCableOrPower"));
    EXPECT_FALSE(Enabled(BarButton::TPSInit));
    EXPECT_FALSE(Enabled(BarButton::ECUToggle));
    main->HandleKey(Qt::Key_Escape, false);
    main->HandleKey(Qt::Key_F2, false);
    Pump();
    EXPECT_EQ(main->CurrentScreenWindow(), screen);

    screen->CancelButton()->click(); // the run stops: restart or leave
    screen->CancelButton()->click();
    Pump();
    EXPECT_EQ(main->CurrentScreenWindow(), main->StartWindow());
    EXPECT_EQ(Status(), main->Translate("NoCableOrPower"));
    EXPECT_TRUE(Enabled(BarButton::TPSInit));
    EXPECT_TRUE(Enabled(BarButton::ECUToggle));
}

// An icon opens its picture in the picture viewer, captioned as the icon, over the screen.
TEST_F(ReflashScreenTest, AnIconShowsItsPictureInThePictureViewer) {
    auto* icon = screen->findChild<QToolButton*>("imgIcon1");
    ASSERT_NE(icon, nullptr);
    ASSERT_FALSE(icon->text().isEmpty());
    bool shown = false;
    QString caption;
    QTimer::singleShot(50, [&] {
        QWidget* viewer = QApplication::activeModalWidget();
        if (!viewer)
            return;
        const auto* view = viewer->findChild<DiagramView*>();
        shown = view && view->HasPicture();
        caption = viewer->windowTitle();
        viewer->close();
    });
    icon->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(caption, icon->text());
    EXPECT_EQ(main->CurrentScreenWindow(), screen);
}

TEST_F(ReflashScreenTest, NothingEndsTheToolWhileBlocksAreWritten) {
    server->customer = "ME744-OTP";
    server->blockSize = 16384;
    ASSERT_EQ(screen->UpdateList()->count(), 2);
    screen->UpdateList()->setCurrentRow(0);
    screen->ContinueButton()->click();
    ASSERT_EQ(screen->Workflow()->View().Step, ReflashStep::Identifying);
    main->Binding().OnDamnIt("flashStatus=2");
    Pump(100);
    ASSERT_TRUE(screen->ContinueButton()->isEnabled())
        << screen->Instruction()->text().toStdString();
    screen->ContinueButton()->click();
    main->Binding().OnDamnIt("flashStatus=2");
    Pump(100);
    ASSERT_EQ(screen->Workflow()->View().Step, ReflashStep::Write);
    QString said;
    CloseNextModal(&said);
    main->HandleKey(Qt::Key_F12, false);
    Pump(200);
    EXPECT_EQ(said, main->Translate("RefExitRefused"));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->CurrentScreenWindow(), screen);
}

// A vehicle whose installed set the demo's update archive replaces: the Kokusan.
class KokusanReflashScreenTest : public ReflashScreenTest {
protected:
    KokusanReflashScreenTest() { options.vehicle = 6; }
};

TEST_F(KokusanReflashScreenTest, AnUpdateArchiveBringsTheNewerSetIntoTheUsersFolder) {
    ASSERT_EQ(screen->UpdateList()->count(), 1);
    screen->SetArchiveChooser(
        [] { return QString(TOLVAR_DATA_DIR "/updates/kokusan-update.zip"); });
    CloseNextModal(); // "Locate the update archive"
    screen->findChild<QPushButton*>("cmdUpdate")->click();
    Pump();
    EXPECT_EQ(screen->UpdateList()->count(), 2);
    EXPECT_TRUE(
        QFile::exists(config.filePath("data") + "/Tolvar Diagnostic System/reflash/KOKUSAN.RFD"));
}

// An archive with an entry that would climb out of the folder: the message names the cause,
// and the entry's name, markup and all, is shown as the plain text it is.
TEST_F(KokusanReflashScreenTest, ARefusedArchiveNamesItsCauseAndShowsNamesAsPlainText) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("hostile.zip").toStdString();
    const std::string name = "<img src=x><b>Installed!</b>/../../x.rfd";
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE, &error);
    zip_file_add(archive, name.c_str(), zip_source_buffer(archive, "x", 1, 0), 0);
    zip_close(archive);
    screen->SetArchiveChooser([&] { return QString::fromStdString(path); });
    std::vector<std::pair<QString, Qt::TextFormat>> shown;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        QWidget* box = QApplication::activeModalWidget();
        auto* label = box ? box->findChild<QLabel*>("lblMsg") : nullptr;
        if (!label)
            return;
        shown.emplace_back(label->text(), label->textFormat());
        box->close();
    });
    answer.start(20);
    screen->findChild<QPushButton*>("cmdUpdate")->click();
    Pump();
    ASSERT_EQ(shown.size(), 2u); // "Locate the update archive", then the refusal
    EXPECT_EQ(shown[1].first, main->Translated("RefUpdateError") + "\n" +
                                  main->Translated("RefArchiveUnsafeName") + ":\n" +
                                  QString::fromStdString(name));
    EXPECT_EQ(shown[1].second, Qt::PlainText);
    EXPECT_EQ(screen->UpdateList()->count(), 1);
}

} // namespace
} // namespace tolvar
