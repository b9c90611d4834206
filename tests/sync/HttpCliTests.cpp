// vaultora-cli with a web address in place of a database file.
#ifdef VAULTORA_CLI_PATH

#include "tests/net/support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vaultora::test::http;

namespace {

struct CliRun {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Runs the tool in an empty working and temporary folder with the password on its input.
CliRun runCli(const QStringList& arguments, const QTemporaryDir& scratch) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), scratch.path());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(scratch.path());
    process.start(QStringLiteral(VAULTORA_CLI_PATH), arguments);
    process.write("tulipfox\n");
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

std::string testDatabase() {
    QFile file(QStringLiteral(VAULTORA_TEST_DATABASE));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

class HttpCli : public testing::Test {
protected:
    QTemporaryDir m_scratch;
};

TEST_F(HttpCli, ReadsADatabaseFromAWebAddressWithoutWritingIt) {
    const std::string database = testDatabase();
    ASSERT_FALSE(database.empty());
    // Behind a redirect and Basic authentication, with the credentials in the address.
    TestHttpServer server([&](const HttpTestRequest& request, HttpTestResponder& responder) {
        if (request.target == "/start")
            responder.respond(302, "Found", {{"Location", "/vault/test.kdb"}}, "");
        else if (request.header("Authorization") != "Basic cmVhZGVyOnB3")
            responder.respond(401, "Unauthorized", {{"WWW-Authenticate", "Basic realm=\"v\""}}, "");
        else
            responder.respond(200, "OK", {}, database);
    });
    const CliRun fromFile =
        runCli({QStringLiteral("ls"), QStringLiteral(VAULTORA_TEST_DATABASE)}, m_scratch);
    ASSERT_EQ(fromFile.exitStatus, 0) << fromFile.err;

    const std::string url =
        "http://reader:pw@127.0.0.1:" + std::to_string(server.port()) + "/start";
    const CliRun fromWeb = runCli({QStringLiteral("ls"), QString::fromStdString(url)}, m_scratch);
    EXPECT_EQ(fromWeb.exitStatus, 0) << fromWeb.err;
    EXPECT_EQ(fromWeb.out, fromFile.out);
    EXPECT_TRUE(
        QDir(m_scratch.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(HttpCli, AnErrorPageIsAFailure) {
    TestHttpServer server([](const HttpTestRequest&, HttpTestResponder& responder) {
        responder.respond(404, "Not Found", {}, "<html>no</html>");
    });
    const CliRun run =
        runCli({QStringLiteral("info"), QString::fromStdString(server.url("/db.kdbx"))}, m_scratch);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("The server answered 404"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
}

TEST_F(HttpCli, AFailedDownloadNamesTheClientErrorButNotThePassword) {
    TestHttpServer server([](const HttpTestRequest&, HttpTestResponder& responder) {
        responder.respond(401, "Unauthorized", {{"WWW-Authenticate", "Basic realm=\"v\""}}, "");
    });
    const std::string url =
        "http://reader:hunter2@127.0.0.1:" + std::to_string(server.port()) + "/db.kdbx";
    const CliRun run = runCli({QStringLiteral("ls"), QString::fromStdString(url)}, m_scratch);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("Authentication needed"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("hunter2"), std::string::npos) << run.err;
}

} // namespace

#endif
