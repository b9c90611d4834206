#include "net/UrlDisplay.h"

#include <gtest/gtest.h>

namespace {

using vaultora::net::UrlDisplay;

TEST(UrlDisplay, DropsUserInformationFromParsableAndBrokenAddresses) {
    EXPECT_EQ(UrlDisplay::withoutUserInfo(QStringLiteral("http://alice:S3cret@host:8080/db.kdbx")),
              QStringLiteral("http://host:8080/db.kdbx"));
    EXPECT_EQ(UrlDisplay::withoutUserInfo(QStringLiteral("https://alice@host/a/b?c#d")),
              QStringLiteral("https://host/a/b?c#d"));
    EXPECT_EQ(UrlDisplay::withoutUserInfo(QStringLiteral("http://al ice:S3c@ret@host/bad name")),
              QStringLiteral("http://host/bad name"));
    EXPECT_EQ(UrlDisplay::withoutUserInfo(QStringLiteral("http://host/plain")),
              QStringLiteral("http://host/plain"));
}

TEST(UrlDisplay, ScrubsTheAddressAndItsPasswordFromAMessage) {
    const QString url = QStringLiteral("http://alice:p%40ss@host/db.kdbx");
    EXPECT_EQ(UrlDisplay::scrub(QStringLiteral("Could not GET ") + url, url),
              QStringLiteral("Could not GET http://host/db.kdbx"));
    EXPECT_EQ(UrlDisplay::scrub(QStringLiteral("login p@ss refused"), url),
              QStringLiteral("login *** refused"));
}

} // namespace
