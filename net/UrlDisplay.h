// Web addresses as they may be logged or shown: never with the user name and password that
// an address can carry ("http://alice:secret@host/file").
#pragma once

#include <QString>

namespace vaultora::net {

class UrlDisplay final {
public:
    UrlDisplay() = delete;

    // The address without its user information, also when it does not parse as a URL.
    [[nodiscard]] static QString withoutUserInfo(const QString& url);
    // The text with the address, and the password it carries, replaced by what may be shown:
    // for messages that a library built from the address.
    [[nodiscard]] static QString scrub(const QString& text, const QString& url);
};

} // namespace vaultora::net
