/*
 * Supplies the maker's fixed texts and derives both link labels from the host of the one web
 * address, so a new address changes them too.
 */
#include "PalemDesign/About/PalemMaker.h"

#include <QCoreApplication>

namespace palem {

QString PalemMaker::name() {
    return QStringLiteral("Palem");
}

QString PalemMaker::motto() {
    return QCoreApplication::translate("PalemMaker", "Small tools, made with care.");
}

const QUrl& PalemMaker::webPage() {
    static const QUrl page(QStringLiteral("https://palem.app"), QUrl::StrictMode);
    return page;
}

QString PalemMaker::capitalisedHost() {
    QString host = webPage().host();
    // Indexing needs a first character, which an empty host lacks.
    if (!host.isEmpty())
        host[0] = host[0].toUpper();
    return host;
}

QString PalemMaker::lowerCaseHost() {
    return webPage().host().toLower();
}

} // namespace palem
