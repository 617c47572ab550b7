#pragma once

#include <QString>
#include <QUrl>

namespace palem {

// Who makes the products of this library, as their about pages name them.
struct PalemMaker {
    static QString name();
    // One short sentence.
    static QString motto();
    // The maker's web page, an absolute HTTPS address.
    static const QUrl& webPage();
    // The page's host name as link text: with a capital first letter, or in lower case.
    static QString capitalisedHost();
    static QString lowerCaseHost();
};

} // namespace palem
