// The download of a database file: where it lands, what the panels show, and that a failed
// download of any kind leaves the old copy alone.
#include "tests/net/support/HttpTestHelpers.h"
#include "tests/net/support/TestHttpServer.h"

#include "app/ApplicationController.h"
#include "app/LaunchParts.h"
#include "net/Reachability.h"
#include "sync/HttpDownloadSync.h"
#include "tests/webserver/support/LogCapture.h"
#include "ui/SyncProgressPanels.h"
#include "ui/toolkit/ManualTimerFactory.h"
#include "ui/toolkit/TransientPanelHost.h"

#include <QFile>
#include <QTemporaryDir>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vaultora::test::http;
using namespace std::chrono_literals;
using vaultora::net::Reachability;
using vaultora::sync::HttpDownloadSync;
using vaultora::toolkit::TransientPanel;

namespace {

const QByteArray OldCopy = "the old copy of the database";

class HttpDownloadSyncTest : public HttpClientTest {
protected:
    void SetUp() override {
        HttpClientTest::SetUp();
        vaultora::net::Reachability::setForcedStatusForTesting(
            vaultora::net::Reachability::ReachableViaWiFi);
        QObject::connect(&m_panels, &QAbstractItemModel::rowsInserted, &m_panels,
                         [this](const QModelIndex&, int first, int) {
                             TransientPanel* panel = m_panels.panels().at(first);
                             if (!panel->hasProgressBar())
                                 return;
                             QObject::connect(
                                 panel, &TransientPanel::progressChanged, panel,
                                 [this, panel] { m_progress.push_back(panel->progress()); });
                         });
    }
    void TearDown() override {
        vaultora::net::Reachability::setForcedStatusForTesting(std::nullopt);
    }

    QString pathOf(const QString& name) const {
        return m_delegate.getDocumentBaseDirectoryForFileName(name);
    }
    void writeOldCopy(const QString& name) const {
        QFile file(pathOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(OldCopy);
    }
    QByteArray contentOf(const QString& name) const {
        QFile file(pathOf(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }
    bool download(const std::string& url, double timeOutSeconds = 10.0) {
        const QString text = QString::fromStdString(url);
        m_sync.setTimeOutSeconds(timeOutSeconds);
        return m_sync.downloadFromURL(text, HttpDownloadSync::fileNameForURL(text));
    }
    // The one panel on show, which must be the download's error panel.
    void expectDownloadError(const QString& title) const {
        ASSERT_EQ(m_panels.panels().size(), 1);
        const TransientPanel* panel = m_panels.panels().front();
        EXPECT_EQ(panel->style(), TransientPanel::Style::Error);
        EXPECT_EQ(panel->title(), title);
        EXPECT_EQ(panel->subtitle(), QStringLiteral("Error downloading database file."));
    }

    QTemporaryDir m_documents;
    vaultora::app::ApplicationController m_delegate{nullptr, m_documents.path()};
    std::shared_ptr<vaultora::toolkit::ManualTimerFactory> m_clock =
        std::make_shared<vaultora::toolkit::ManualTimerFactory>();
    vaultora::toolkit::TransientPanelHost m_panels{m_clock};
    vaultora::ui::SyncProgressPanels m_view{m_panels};
    HttpDownloadSync m_sync{m_view, [this](const QString& name) { return pathOf(name); }};
    std::vector<double> m_progress;
};

TEST(HttpDownloadFileName, IsTheLastPathComponentOfTheAddress) {
    EXPECT_EQ(HttpDownloadSync::fileNameForURL(QStringLiteral("http://host/dir/db.kdbx")),
              QStringLiteral("db.kdbx"));
    EXPECT_EQ(HttpDownloadSync::fileNameForURL(QStringLiteral("https://host/get/download")),
              QStringLiteral("download"));
    EXPECT_EQ(HttpDownloadSync::fileNameForURL(QStringLiteral("http://host/files/")),
              QStringLiteral("files"));
}

TEST_F(HttpDownloadSyncTest, StoresTheBodyUnderTheAddressNameWithProgress) {
    const std::string body(200000, 'd');
    TestHttpServer server([&](const HttpTestRequest&, HttpTestResponder& responder) {
        responder.respond(200, "OK", {}, body);
    });
    writeOldCopy(QStringLiteral("db.kdbx"));
    ASSERT_TRUE(download(server.url("/files/db.kdbx")));
    EXPECT_EQ(contentOf(QStringLiteral("db.kdbx")).toStdString(), body);
    EXPECT_EQ(m_sync.lDownloadDestinationSize(), 200000);
    EXPECT_EQ(server.requests().at(0).method, "GET");

    // The progress panel ends full and gives way to a short word naming the file.
    ASSERT_GE(m_progress.size(), 2u);
    EXPECT_LT(m_progress.front(), 1.0);
    EXPECT_DOUBLE_EQ(m_progress.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(m_progress.begin(), m_progress.end()));
    ASSERT_EQ(m_panels.panels().size(), 1);
    const TransientPanel* panel = m_panels.panels().front();
    EXPECT_EQ(panel->style(), TransientPanel::Style::Information);
    EXPECT_EQ(panel->title(), QStringLiteral("Database downloaded"));
    EXPECT_EQ(panel->subtitle(), QStringLiteral("db.kdbx"));
    EXPECT_FALSE(panel->hasProgressBar());
    m_clock->advance(1400ms);
    EXPECT_EQ(m_panels.panels().size(), 1);
    m_clock->advance(100ms);
    EXPECT_TRUE(m_panels.panels().isEmpty());
}

TEST_F(HttpDownloadSyncTest, ANameWithoutExtensionGetsKdb) {
    TestHttpServer server([](const HttpTestRequest&, HttpTestResponder& responder) {
        responder.respond(200, "OK", {}, "version one database");
    });
    ASSERT_TRUE(download(server.url("/get/download")));
    EXPECT_TRUE(QFile::exists(m_documents.filePath(QStringLiteral("download.kdb"))));
    EXPECT_EQ(contentOf(QStringLiteral("download")), QByteArray("version one database"));
}

TEST_F(HttpDownloadSyncTest, WithoutContentLengthTheBarIsFullFromTheFirstData) {
    TestHttpServer server([](const HttpTestRequest&, HttpTestResponder& responder) {
        responder.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        responder.send(std::string(3000, 'x'));
        responder.pause(50ms);
        responder.send(std::string(3000, 'y'));
        responder.closeAfterward();
    });
    ASSERT_TRUE(download(server.url("/db.kdbx")));
    EXPECT_EQ(m_sync.lDownloadDestinationSize(), 1);
    ASSERT_FALSE(m_progress.empty());
    EXPECT_DOUBLE_EQ(m_progress.front(), 1.0);
    EXPECT_EQ(contentOf(QStringLiteral("db.kdbx")).size(), 6000);
}

TEST_F(HttpDownloadSyncTest, NoNetworkShowsItsPanelWithoutAnyRequest) {
    TestHttpServer server([](const HttpTestRequest&, HttpTestResponder& responder) {
        responder.respond(200, "OK", {}, "never fetched");
    });
    writeOldCopy(QStringLiteral("db.kdbx"));
    vaultora::net::Reachability::setForcedStatusForTesting(
        vaultora::net::Reachability::NotReachable);
    EXPECT_FALSE(download(server.url("/db.kdbx")));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(contentOf(QStringLiteral("db.kdbx")), OldCopy);
    ASSERT_EQ(m_panels.panels().size(), 1);
    const TransientPanel* panel = m_panels.panels().front();
    EXPECT_EQ(panel->style(), TransientPanel::Style::Error);
    EXPECT_EQ(panel->title(), QStringLiteral("There is no network available!"));
    EXPECT_EQ(panel->subtitle(), QStringLiteral("Database cannot be downloaded."));
    m_clock->advance(2400ms);
    EXPECT_EQ(m_panels.panels().size(), 1);
    m_clock->advance(100ms);
    EXPECT_TRUE(m_panels.panels().isEmpty());
}

TEST_F(HttpDownloadSyncTest, EveryFailureShowsItsTextAndKeepsTheOldCopy) {
    TestHttpServer server([](const HttpTestRequest& request, HttpTestResponder& responder) {
        if (request.target == "/stall/db.kdbx") {
            responder.pause(60s);
        } else if (request.target == "/locked/db.kdbx") {
            responder.respond(401, "Unauthorized", {{"WWW-Authenticate", "Basic realm=\"v\""}}, "");
        } else if (request.target.rfind("/hop", 0) == 0) {
            responder.respond(302, "Found", {{"Location", request.target + "x"}}, "");
        } else {
            responder.respond(404, "Not Found", {{"Content-Type", "text/html"}},
                              "<html>no such file</html>");
        }
    });
    const std::uint16_t closed = [] {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        return ntohs(address.sin_port);
    }();
    const std::string port = std::to_string(server.port());
    const std::vector<std::pair<std::string, QString>> cases = {
        {"http://127.0.0.1:" + port + "/bad name/db.kdbx",
         QStringLiteral("Unable to create request (bad url?)")},
        {"http://127.0.0.1:" + std::to_string(closed) + "/db.kdbx",
         QStringLiteral("A connection failure occurred")},
        {server.url("/stall/db.kdbx"), QStringLiteral("The request timed out")},
        {server.url("/locked/db.kdbx"), QStringLiteral("Authentication needed")},
        {server.url("/hop/db.kdbx"),
         QStringLiteral("The request failed because it redirected too many times")},
        {server.url("/missing/db.kdbx"), QStringLiteral("The server answered 404")},
    };
    for (const auto& [url, title] : cases) {
        SCOPED_TRACE(url);
        writeOldCopy(QStringLiteral("db.kdbx"));
        EXPECT_FALSE(download(url, 0.5));
        EXPECT_EQ(contentOf(QStringLiteral("db.kdbx")), OldCopy);
        // The progress panel went at once; the error panel stays for two and a half seconds.
        expectDownloadError(title);
        m_clock->advance(2500ms);
        EXPECT_TRUE(m_panels.panels().isEmpty());
    }
}

TEST_F(HttpDownloadSyncTest, ADatabaseLargerThanAnAnswerInMemoryMayBeStreamsIntoItsFile) {
    std::string body(std::size_t{20} << 20, '\0');
    for (std::size_t at = 0; at < body.size(); at += 4096)
        body[at] = static_cast<char>('a' + (at / 4096) % 26);
    TestHttpServer server([&body](const HttpTestRequest&, HttpTestResponder& responder) {
        responder.respond(200, "OK", {}, body);
    });
    writeOldCopy(QStringLiteral("big.kdbx"));
    EXPECT_TRUE(download(server.url("/big.kdbx")));
    EXPECT_TRUE(contentOf(QStringLiteral("big.kdbx")).toStdString() == body);
}

TEST_F(HttpDownloadSyncTest, NeitherTheLogNorAPanelShowsThePasswordOfTheAddress) {
    TestHttpServer server([](const HttpTestRequest&, HttpTestResponder& responder) {
        responder.respond(404, "Not Found", {}, "");
    });
    const std::string port = std::to_string(server.port());
    vaultora::test::web::LogCapture log;
    QStringList shown;
    for (const std::string& url : {"http://alice:S3cretPW@127.0.0.1:" + port + "/missing/db.kdbx",
                                   "http://alice:S3cretPW@127.0.0.1:" + port + "/bad name/db.kdbx",
                                   std::string("http://alice:S3cretPW@127.0.0.1:1/db.kdbx")}) {
        EXPECT_FALSE(download(url, 0.5));
        for (const TransientPanel* panel : m_panels.panels())
            shown << panel->title() << panel->subtitle();
        m_clock->advance(2500ms);
    }
    const QString logged = log.lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QStringLiteral("Download of http://127.0.0.1:")))
        << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral("S3cretPW"))) << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral("alice"))) << logged.toStdString();
    EXPECT_FALSE(shown.join(QLatin1Char(' ')).contains(QStringLiteral("S3cretPW")));
}

TEST_F(HttpDownloadSyncTest, AFileThatCannotBeWrittenIsAFailure) {
    TestHttpServer server([](const HttpTestRequest&, HttpTestResponder& responder) {
        responder.respond(200, "OK", {}, "fresh database");
    });
    // The documents path runs through a plain file, so nothing can be created there.
    QFile blocker(m_documents.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    HttpDownloadSync sync(m_view, [this](const QString& name) {
        return m_documents.filePath(QStringLiteral("blocker/") + name);
    });
    EXPECT_FALSE(sync.downloadFromURL(QString::fromStdString(server.url("/db.kdbx")),
                                      QStringLiteral("db.kdbx")));
    ASSERT_EQ(m_panels.panels().size(), 1);
    EXPECT_EQ(m_panels.panels().front()->style(), TransientPanel::Style::Error);
    EXPECT_EQ(m_panels.panels().front()->subtitle(),
              QStringLiteral("Error downloading database file."));
}

} // namespace
