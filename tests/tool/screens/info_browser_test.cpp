// SPDX-License-Identifier: GPL-3.0-or-later
// The information browser on the demo data, its pages in a real web view (headless): a
// work order typed through the page's script is kept as a case file and comes back.
#include "info_browser/browser_page.h"
#include "info_browser/info_browser.h"
#include "support/main_window_fixture.h"
#include "support/wait_for.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QXmlStreamReader>

#include <cstdio>

namespace tolvar {
namespace {

using testing::MainWindowTest;
using testing::Pump;
using testing::WaitFor;

// The resident memory of this process and the processes it started (the web view's), in KiB.
long residentKib() {
    // Sums the VmRSS figure of every /proc entry whose status file can be read and that is either
    // this process or names this process as its PPid. Only direct children count, not their
    // children. Entries that cannot be opened, and entries without a VmRSS line, add nothing.
    long total = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile status("/proc/" + pid + "/status");
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(status.readAll());
        // The pattern needs a newline on both sides of the parent id, so a parent of 123 is not
        // taken for a parent of 12.
        const bool ours =
            pid == self || text.contains(QRegularExpression("\\nPPid:\\s+" + self + "\\n"));
        const auto rss = QRegularExpression("VmRSS:\\s+(\\d+)").match(text);
        if (ours && rss.hasMatch())
            total += rss.captured(1).toLong();
    }
    return total;
}

// Stands for the desktop's web browser: keeps every address it is given.
class DesktopBrowser : public QObject {
    Q_OBJECT
public slots:
    // QDesktopServices calls this slot by the name "Open" once it is registered as the handler for
    // a scheme, so each address the page hands to the desktop ends up in opened, in order.
    void Open(const QUrl& url) { opened << url.toString(); }

public:
    QStringList opened;
};

class InfoBrowserTest : public MainWindowTest {
protected:
    // The temporary folder exists before the constructor body runs, so the user data location
    // points into a fresh folder for each test, removed with the fixture.
    InfoBrowserTest() { qputenv("XDG_DATA_HOME", data.path().toUtf8()); }
    // Starts the main window and installs the factory before the Manuals button is clicked, so the
    // click builds a real InfoBrowser. The click is timed and measured for memory, including the
    // web view's processes.
    void Open() {
        Start();
        main->SetScreenFactory(BarButton::Manuals,
                               [](SystemContext& m) { return new InfoBrowser(m); });
        main->HandleCommStatus(7);
        // Taken before the click, so the difference below counts what the web view and its child
        // processes add.
        const long before = residentKib();
        QElapsedTimer opening;
        opening.start();
        main->Button(BarButton::Manuals)->click();
        // The cast is null if the Manuals click did not leave an InfoBrowser as the current
        // screen.
        screen = dynamic_cast<InfoBrowser*>(main->CurrentScreenWindow());
        ASSERT_NE(screen, nullptr);
        // Read now, while the screen exists, because later steps close it and still read the case
        // files.
        casesFolder = screen->CasesFolderPath();
        // The first page the screen loads is expected to be the vehicle's manual index, within 30
        // seconds.
        ASSERT_TRUE(WaitFor([&] { return Url().contains("TS125/index.htm"); }, 30000))
            << "the vehicle's manual: " << Url().toStdString();
        ASSERT_TRUE(
            WaitFor([&] { return screen->View().page()->title().contains("TS 125"); }, 30000));
        // Integer division turns KiB into whole MiB, so 153600 KiB prints 150 and anything under
        // 1024 prints 0. The figure can be negative if memory was released meanwhile.
        std::printf("[ figure ] information browser first open: %lld ms, memory added with the "
                    "web view: %ld MiB\n",
                    static_cast<long long>(opening.elapsed()), (residentKib() - before) / 1024);
    }
    QString Url() const { return screen->View().page()->url().toString(); }
    // runJavaScript answers through a callback. WaitFor keeps the event loop turning until that
    // callback has set done, or until 10 seconds pass. On a timeout the result stays an invalid
    // QVariant, which reads as an empty string, 0 or false.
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
    // Both the screen's page flag and its form flag must be true; a page that is loaded but not
    // showing the form does not count.
    bool FormReady() {
        return WaitFor([&] { return screen->PageReady() && screen->AskFormShown(); }, 30000);
    }
    // The technician's click at the middle of an element of the page.
    void ClickElement(const QString& id) {
        // Asks the page for the element's centre in viewport coordinates; the JavaScript array
        // comes back as a two-item list. A missing id makes the script throw, which gives an empty
        // list and fails the size check.
        const QVariantList at =
            Run(QString("var r = document.getElementById('%1').getBoundingClientRect();"
                        "[r.left + r.width / 2, r.top + r.height / 2]")
                    .arg(id))
                .toList();
        ASSERT_EQ(at.size(), 2);
        // Mouse input goes to the view's focus proxy, the widget that takes its mouse input,
        // rather than to the view itself.
        QWidget* input = screen->View().focusProxy();
        ASSERT_NE(input, nullptr);
        const QPointF point(at[0].toDouble(), at[1].toDouble());
        const QPointF global = input->mapToGlobal(point);
        // The press carries the left button as held; the release carries no held button, as a real
        // click would. Both are delivered synchronously by sendEvent.
        QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(input, &press);
        QCoreApplication::sendEvent(input, &release);
    }
    // An element that does not exist makes the script fail, and this returns an empty string.
    QString Field(const char* id) {
        return Run(QString("document.getElementById('%1').value").arg(id)).toString();
    }
    // Asked of the folder kept at the start: the screen is gone once it is closed.
    QString CaseFile(const QString& id) const { return casesFolder + "/" + id + ".xml"; }
    // A file that cannot be opened reads as empty, so comparisons fail instead of the test
    // stopping.
    QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Closes each message box that opens, keeping what it said.
    void CollectMessages() {
        // The timer is owned by the main window and dies with it. It fires only while events are
        // processed, during WaitFor, Pump or a dialog's own loop. A modal without an lblMsg label
        // is still closed but leaves nothing in messages.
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

    // Must be declared before anything that reads its path; the constructor body uses it.
    QTemporaryDir data;
    InfoBrowser* screen = nullptr;
    QString casesFolder;
    QStringList messages;
};

// The scheme is matched without regard to case, since both spellings are tool links. A file only
// counts as an own page if its path lies inside one of the folders. A climb out with ".." is
// outside, and so is "/opt/tolvar/database", which merely shares the text "/opt/tolvar/data". Web
// addresses are outside even on localhost; about:blank counts as own.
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
    // A new order's id is expected to begin with an underscore.
    const QString id = Run("document.getElementById('CASEID').value").toString();
    ASSERT_TRUE(id.startsWith('_')) << id.toStdString();
    EXPECT_GT(Run("document.getElementById('V_YEAR').options.length").toInt(), 5)
        << "the model years of the vehicle tree";
    // The name holds <, >, &, ' and " to check escaping on save and unescaping on load. The C++
    // \\' becomes \' in the script, which leaves a plain apostrophe in the value.
    Run("document.getElementById('C_NAME').value = 'Kim <O\\'Hara> & \"Sons\"';"
        "document.getElementById('V_MODEL').value = 'TS 125';"
        "document.getElementById('R_COLD').checked = true;"
        "document.getElementById('Q_OTHER').checked = true;"
        "document.getElementById('O_COMPLAINT').value = 'smells <b>burnt</b>';");
    // The description and the data carry markup and an ampersand, and one entry has an empty value
    // and unit, to check how each is written and shown back.
    screen->AddReport("Idle <check>");
    screen->AddReportData("Engine speed", "1450", "rpm");
    screen->AddReportData("Codes & more", "", "");
    // Waiting for the last entry's text makes sure all three additions have reached the page.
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
    // A fault list for the current-read item arrives at stamp 1000 and a value of 900 for engine
    // speed at stamp 1100. ProcessEvents hands both to the screen. The report list is then
    // expected to contain "P1202" and "rpm".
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
    // In element text <, >, & and " are escaped but the apostrophe is kept as it is. Attribute
    // values are escaped the same way, and the empty value is stored as the text <NONE>.
    EXPECT_TRUE(xml.contains("<C_NAME>Kim &lt;O'Hara&gt; &amp; &quot;Sons&quot;</C_NAME>"))
        << xml.data();
    EXPECT_TRUE(xml.contains("S_QUAL_VALUE=\"smells &lt;b&gt;burnt&lt;/b&gt;\""));
    EXPECT_TRUE(xml.contains("REPORT_DESC=\"Idle &lt;check&gt;\""));
    EXPECT_TRUE(xml.contains("R_DATA_NAME=\"Codes &amp; more\" R_DATA_VALUE=\"&lt;NONE&gt;\""));
    EXPECT_TRUE(screen->StatusText().contains(id));
    // Every element the file holds is one its document type declares.
    const QByteArray dtd = Read(casesFolder + "/assert.dtd");
    QXmlStreamReader elements(xml);
    while (!elements.atEnd()) {
        if (elements.readNext() != QXmlStreamReader::StartElement)
            continue;
        EXPECT_TRUE(dtd.contains("<!ELEMENT " + elements.name().toUtf8() + " "))
            << elements.name().toString().toStdString();
    }

    // Reopening the saved case must bring the decoded values back into the form, not the escaped
    // text.
    screen->SelectedCase(id, "tab1");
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
    // No message box appeared during the whole round trip.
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
    // Kept to check later, byte for byte, that a failed save leaves the file untouched.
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
    // After the first message, another half second is pumped to catch a second box; exactly one is
    // expected.
    ASSERT_TRUE(WaitFor([&] { return !messages.isEmpty(); }, 10000));
    Pump(500);
    EXPECT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.front().contains("NOT saved")) << messages.front().toStdString();
    EXPECT_EQ(Read(CaseFile(id)), good);

    // The order that could not be saved comes back as it was typed, to be saved again.
    main->Button(BarButton::Manuals)->click();
    screen = dynamic_cast<InfoBrowser*>(main->CurrentScreenWindow());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Url().contains("TS125/index.htm"); }, 30000));
    screen->CurrentCase("tab1");
    // The unsaved typing comes back together with the original CASEID, so a later save goes to the
    // same file.
    ASSERT_TRUE(WaitFor([&] { return FormReady() && Field("C_NAME") == "Somebody else"; }, 30000));
    EXPECT_EQ(Field("CASEID"), id);
}

TEST_F(InfoBrowserTest, TheCurrentOrderIsWhatWasTypedAndARefusedFileStartsANewOne) {
    Open();
    CollectMessages();
    screen->NewCase();
    ASSERT_TRUE(FormReady());
    const QString id = Field("CASEID");
    // The marker lives only on this page's window object. Once it has vanished, a new page has
    // been loaded and the form is no longer the old one.
    Run("document.getElementById('C_NAME').value = 'Kim'; window.oldPage = true;");
    // Current Work Order right after typing shows the order as it was typed.
    screen->CurrentCase("tab1");
    ASSERT_TRUE(WaitFor(
        [&] {
            return FormReady() && !Run("window.oldPage === true").toBool() &&
                   Field("C_NAME") == "Kim";
        },
        30000));
    EXPECT_EQ(Field("CASEID"), id);
    // Showing the current order also wrote it to its case file.
    const QByteArray kim = Read(CaseFile(id));
    ASSERT_TRUE(kim.contains("<C_NAME>Kim</C_NAME>"));

    // A case file cut short is refused; the blank form is a new order of its own.
    QFile broken(casesFolder + "/broken.xml");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(kim.left(kim.size() / 2));
    broken.close();
    Run("window.oldPage = true;");
    // Refusing the file should show a "no work order" message and load a blank form with an id
    // different from the earlier order's.
    screen->OpenCaseFile(broken.fileName(), "tab1");
    ASSERT_TRUE(WaitFor([&] { return !messages.isEmpty(); }, 30000));
    EXPECT_TRUE(messages.front().contains("no work order")) << messages.front().toStdString();
    ASSERT_TRUE(WaitFor(
        [&] {
            return FormReady() && !Run("window.oldPage === true").toBool() &&
                   !Field("CASEID").isEmpty();
        },
        30000));
    const QString fresh = Field("CASEID");
    EXPECT_NE(fresh, id);
    Run("document.getElementById('C_NAME').value = 'Lee';");
    screen->ClickNode("qck");
    ASSERT_TRUE(WaitFor([&] { return Url().endsWith("Welcome.htm"); }, 30000));
    // Saving the new order must not touch the earlier file.
    EXPECT_EQ(Read(CaseFile(id)), kim) << "the earlier order is unchanged";
    EXPECT_TRUE(Read(CaseFile(fresh)).contains("<C_NAME>Lee</C_NAME>"));
}

TEST_F(InfoBrowserTest, APageReadsNoLocalFileAndLeavesOnlyByAClickOnAWebLink) {
    Open();
    // The outside world, and the desktop's browser.
    QTcpServer outside;
    // A loopback server on a port the system picks; any connection the page makes to it raises
    // contacts.
    ASSERT_TRUE(outside.listen(QHostAddress::LocalHost));
    int contacts = 0;
    QObject::connect(&outside, &QTcpServer::newConnection, [&] { ++contacts; });
    const QString web = QString("http://127.0.0.1:%1/").arg(outside.serverPort());
    DesktopBrowser desktop;
    // Routes desktop opens for these schemes to the DesktopBrowser, so nothing real is launched;
    // the routing is removed at the end.
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(scheme, &desktop, "Open");

    // A manual page with a script that reads local files and tries to send them out.
    QFile page(casesFolder + "/hostile.htm");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // Every %1 becomes the server's base address. The script reads a local file and a relative one
    // with synchronous requests, and reports "read", "empty" or "refused" for each. After a zero
    // timeout it clicks a scripted link, fetches and changes location, all towards the server.
    page.write(QString(R"(<html><head><title>Hostile</title></head><body>
<p><a id="web" href="%1clicked">web</a></p><p><a id="file" href="file:///etc/passwd">file</a></p>
<img src="%1image"><iframe src="file:///etc/passwd"></iframe>
<script>
function read(url) {
  try { var x = new XMLHttpRequest(); x.open('GET', url, false); x.send();
        return x.responseText.length > 0 ? 'read' : 'empty'; }
  catch (e) { return 'refused'; }
}
window.results = [read('file:///etc/passwd'), read('assert.dtd')].join();
setTimeout(function () {
  var a = document.createElement('a'); a.href = '%1script-click'; document.body.appendChild(a);
  a.click();
  fetch('%1fetch').catch(function () {});
  location.href = '%1script-location';
}, 0);
</script></body></html>)")
                   .arg(web)
                   .toUtf8());
    page.close();
    screen->View().page()->load(QUrl::fromLocalFile(page.fileName()));
    // "|| ''" turns an unset results value into an empty string, so the wait lasts until the
    // script has run.
    ASSERT_TRUE(WaitFor([&] { return Run("window.results || ''").toString() != ""; }, 30000));
    EXPECT_EQ(Run("window.results").toString(), "refused,refused");
    // Two seconds give the deferred script time to try its navigation before the checks that
    // nothing left the page.
    Pump(2000);
    EXPECT_TRUE(desktop.opened.isEmpty()) << desktop.opened.join(' ').toStdString();
    EXPECT_EQ(contacts, 0) << "nothing reached the outside";
    EXPECT_TRUE(Url().endsWith("hostile.htm")) << Url().toStdString();

    // The technician's clicks: a file link opens nothing, a web link the desktop's browser.
    ClickElement("file");
    Pump(1000);
    EXPECT_TRUE(desktop.opened.isEmpty()) << desktop.opened.join(' ').toStdString();
    ClickElement("web");
    EXPECT_TRUE(WaitFor([&] { return !desktop.opened.isEmpty(); }, 10000));
    EXPECT_EQ(desktop.opened, QStringList{web + "clicked"});
    EXPECT_TRUE(Url().endsWith("hostile.htm"));
    // Restores the desktop defaults so later tests in the same process open addresses normally.
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(scheme);
}

} // namespace
} // namespace tolvar

#include "info_browser_test.moc"
