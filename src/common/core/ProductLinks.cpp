/*
 * Builds the fixed web, mail and help-page addresses the program opens; the mail link gets a
 * percent-encoded subject query only when a subject is given.
 */
#include "ProductLinks.h"

#include "VxApp.h"

#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

QString HomePageUrl()
{
    return u"https://orvanta.example.org/"_s;
}

QString SupportMailAddress()
{
    return u"support@orvanta.example.org"_s;
}

QString SupportMailUrl(const QString &Subject)
{
    QUrl url(u"mailto:"_s + SupportMailAddress());
    if (!Subject.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(u"subject"_s, Subject);
        url.setQuery(query);
    }
    return url.toString(QUrl::FullyEncoded);
}

QString VoicesPage()
{
    // With AppDir cleared outside the library's lifetime, this returns the bare relative path.
    return AppDir + u"help/voices.html"_s;
}

QString VoicesPageUrl()
{
    return QUrl::fromLocalFile(VoicesPage()).toString();
}
