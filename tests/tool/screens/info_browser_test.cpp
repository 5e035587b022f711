// SPDX-License-Identifier: GPL-3.0-or-later
// The information browser on the demo data, its pages in a real web view (headless): a
// work order typed through the page's script is kept as a case file and comes back.
#include "info_browser/browser_page.h"
#include "info_browser/info_browser.h"
#include "support/main_window_fixture.h"
#include "support/wait_for.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>

namespace tolvar {
namespace {

using testing::MainWindowTest;
using testing::Pump;
using testing::WaitFor;

// The resident memory of this process and the processes it started (the web view's), in KiB.
long residentKib() {
    long total = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile status("/proc/" + pid + "/status");
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(status.readAll());
        const bool ours =
            pid == self || text.contains(QRegularExpression("\\nPPid:\\s+" + self + "\\n"));
        const auto rss = QRegularExpression("VmRSS:\\s+(\\d+)").match(text);
        if (ours && rss.hasMatch())
            total += rss.captured(1).toLong();
    }
    return total;
}

class InfoBrowserTest : public MainWindowTest {
protected:
    InfoBrowserTest() { qputenv("XDG_DATA_HOME", data.path().toUtf8()); }
    void Open() {
        Start();
        main->SetScreenFactory(BarButton::Manuals,
                               [](SystemContext& m) { return new InfoBrowser(m); });
        main->HandleCommStatus(7);
        const long before = residentKib();
        QElapsedTimer opening;
        opening.start();
        main->Button(BarButton::Manuals)->click();
        screen = dynamic_cast<InfoBrowser*>(main->CurrentScreenWindow());
        ASSERT_NE(screen, nullptr);
        casesFolder = screen->CasesFolderPath();
        ASSERT_TRUE(WaitFor([&] { return Url().contains("TS125/index.htm"); }, 30000))
            << "the vehicle's manual: " << Url().toStdString();
        ASSERT_TRUE(
            WaitFor([&] { return screen->View().page()->title().contains("TS 125"); }, 30000));
        std::printf("[ figure ] information browser first open: %lld ms, memory added with the "
                    "web view: %ld MiB\n",
                    static_cast<long long>(opening.elapsed()), (residentKib() - before) / 1024);
    }
    QString Url() const { return screen->View().page()->url().toString(); }
    QVariant Run(const QString& script) {
        QVariant result;
        bool done = false;
        screen->View().page()->runJavaScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(WaitFor([&] { return done; }, 10000)) << script.toStdString();
        return result;
    }
    bool FormReady() {
        return WaitFor([&] { return screen->PageReady() && screen->AskFormShown(); }, 30000);
    }
    // Asked of the folder kept at the start: the screen is gone once it is closed.
    QString CaseFile(const QString& id) const { return casesFolder + "/" + id + ".xml"; }
    QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Closes each message box that opens, keeping what it said.
    void CollectMessages() {
        auto* timer = new QTimer(main.get());
        QObject::connect(timer, &QTimer::timeout, [this] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                if (auto* label = box->findChild<QLabel*>("lblMsg"))
                    messages << label->text();
                box->close();
            }
        });
        timer->start(50);
    }

    QTemporaryDir data;
    InfoBrowser* screen = nullptr;
    QString casesFolder;
    QStringList messages;
};

TEST(BrowserLinks, OnlyTheToolsOwnFoldersAreItsPages) {
    const QList<QDir> own = {QDir("/opt/tolvar/data"), QDir("/home/u/Cases")};
    const std::pair<const char*, LinkKind> cases[] = {
        {"quarlex3://newcase", LinkKind::ToolLink},
        {"QUARLEX3://currentcase?tab=tab2", LinkKind::ToolLink},
        {"file:///opt/tolvar/data/Welcome.htm", LinkKind::OwnPage},
        {"file:///opt/tolvar/data/Manuals/TS125/index.htm#service", LinkKind::OwnPage},
        {"file:///home/u/Cases/_1.xml", LinkKind::OwnPage},
        {"about:blank", LinkKind::OwnPage},
        {"file:///opt/tolvar/data/../../../etc/passwd", LinkKind::Outside},
        {"file:///opt/tolvar/database/x.htm", LinkKind::Outside},
        {"https://example.org/kb", LinkKind::Outside},
        {"http://localhost/AskForm.htm", LinkKind::Outside},
    };
    for (const auto& [url, kind] : cases)
        EXPECT_EQ(ClassifyLink(QUrl(url), own), kind) << url;
}

TEST_F(InfoBrowserTest, AWorkOrderTypedInThePageIsKeptAndComesBack) {
    Open();
    CollectMessages();
    screen->NewCase();
    ASSERT_TRUE(FormReady());
    const QString id = Run("document.getElementById('CASEID').value").toString();
    ASSERT_TRUE(id.startsWith('_')) << id.toStdString();
    EXPECT_GT(Run("document.getElementById('V_YEAR').options.length").toInt(), 5)
        << "the model years of the vehicle tree";
    Run("document.getElementById('C_NAME').value = 'Kim <O\\'Hara> & \"Sons\"';"
        "document.getElementById('V_MODEL').value = 'TS 125';"
        "document.getElementById('R_COLD').checked = true;"
        "document.getElementById('Q_OTHER').checked = true;"
        "document.getElementById('O_COMPLAINT').value = 'smells <b>burnt</b>';");
    screen->AddReport("Idle <check>");
    screen->AddReportData("Engine speed", "1450", "rpm");
    screen->AddReportData("Codes & more", "", "");
    ASSERT_TRUE(WaitFor(
        [&] {
            return Run("document.getElementById('SERVICE_REPORTS').textContent")
                .toString()
                .contains("Codes & more");
        },
        10000));
    // Values and fault lists come through the binding as the comm server sends them.
    screen->SetupReportData("ReadCurrent", 0);
    screen->SetupReportData("EngineSpeed", 0);
    RequestItem* current = main->Model().FindItemByTag("ReadCurrent");
    RequestItem* speed = main->Model().FindItemByTag("EngineSpeed");
    ASSERT_TRUE(current && speed && current->Requested && speed->Requested);
    main->Binding().OnNewFaults(static_cast<int16_t>(current->ReqID), 1000, "C1202/H3501/");
    main->Binding().OnNewData(static_cast<int16_t>(speed->ReqID), 1100, RawData{int32_t{900}});
    main->Binding().ProcessEvents();
    ASSERT_TRUE(WaitFor(
        [&] {
            const QString list =
                Run("document.getElementById('SERVICE_REPORTS').textContent").toString();
            return list.contains("P1202") && list.contains("rpm");
        },
        10000));
    EXPECT_FALSE(current->Requested) << "each item is read once for the report";
    EXPECT_FALSE(speed->Requested);

    // Leaving the form for another page saves it first.
    screen->ClickNode("qck");
    ASSERT_TRUE(WaitFor([&] { return Url().endsWith("Welcome.htm"); }, 30000));
    const QByteArray xml = Read(CaseFile(id));
    EXPECT_TRUE(xml.contains("<C_NAME>Kim &lt;O'Hara&gt; &amp; &quot;Sons&quot;</C_NAME>"))
        << xml.data();
    EXPECT_TRUE(xml.contains("S_QUAL_VALUE=\"smells &lt;b&gt;burnt&lt;/b&gt;\""));
    EXPECT_TRUE(xml.contains("REPORT_DESC=\"Idle &lt;check&gt;\""));
    EXPECT_TRUE(xml.contains("R_DATA_NAME=\"Codes &amp; more\" R_DATA_VALUE=\"&lt;NONE&gt;\""));
    EXPECT_TRUE(screen->StatusText().contains(id));

    screen->SelectedCase(CaseFile(id), "tab1");
    ASSERT_TRUE(FormReady());
    ASSERT_TRUE(WaitFor(
        [&] {
            return Run("document.getElementById('C_NAME').value").toString() ==
                   "Kim <O'Hara> & \"Sons\"";
        },
        10000));
    EXPECT_TRUE(Run("document.getElementById('R_COLD').checked").toBool());
    EXPECT_EQ(Run("document.getElementById('O_COMPLAINT').value").toString(),
              "smells <b>burnt</b>");
    EXPECT_EQ(Run("document.querySelectorAll('#SERVICE_REPORTS b').length").toInt(), 5)
        << "the description and four values, as text";

    // Closing the screen keeps what was typed last.
    Run("document.getElementById('C_CITY').value = 'Graz';");
    main->ShowStartScreen();
    Pump();
    EXPECT_TRUE(Read(CaseFile(id)).contains("<C_CITY>Graz</C_CITY>"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(InfoBrowserTest, AWorkOrderThatCannotBeSavedSaysSoAndKeepsItsFile) {
    Open();
    CollectMessages();
    screen->NewCase();
    ASSERT_TRUE(FormReady());
    const QString id = Run("document.getElementById('CASEID').value").toString();
    Run("document.getElementById('C_NAME').value = 'Kim';");
    screen->ClickNode("qck");
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(CaseFile(id)); }, 30000));
    const QByteArray good = Read(CaseFile(id));

    screen->CurrentCase("tab1");
    ASSERT_TRUE(FormReady());
    ASSERT_TRUE(WaitFor(
        [&] { return Run("document.getElementById('C_NAME').value").toString() == "Kim"; }, 10000));
    // A field the case file cannot name breaks the save: the old file stays.
    Run("var f = document.createElement('input'); f.id = '1 bad'; f.value = 'x';"
        "document.getElementById('SEE').appendChild(f);"
        "document.getElementById('C_NAME').value = 'Somebody else';");
    main->ShowStartScreen();
    Pump();
    ASSERT_TRUE(WaitFor([&] { return !messages.isEmpty(); }, 10000));
    EXPECT_TRUE(messages.front().contains("NOT saved")) << messages.front().toStdString();
    EXPECT_EQ(Read(CaseFile(id)), good);
}

} // namespace
} // namespace tolvar
