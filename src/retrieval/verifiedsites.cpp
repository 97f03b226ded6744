#include "retrieval/verifiedsites.h"

#include "platform/appstate.h"
#include "platform/itemlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tunetrawl {

namespace {

constexpr QChar kMarker = QChar(3);
constexpr qsizetype kMarkerLength = 2;

// The entry without its status marker.
QStringView address(const QString &entry)
{
    return entry.startsWith(kMarker) ? QStringView(entry).mid(kMarkerLength) : QStringView(entry);
}

} // namespace

VerifiedSites::VerifiedSites(ItemList &sites, QString appDir, AppState *state)
    : m_sites(sites), m_appDir(std::move(appDir)), m_state(state)
{
}

QString VerifiedSites::filePath() const
{
    return QDir(m_appDir).filePath(QStringLiteral("TuneTrawl.fav"));
}

int VerifiedSites::findSite(const QString &user, const QString &password,
                            const QString &host) const
{
    // User and password are exact; what follows them is the host, then ":port" or nothing.
    const QString login = QStringLiteral("ftp://") + user + u':' + password + u'@';
    for (int i = 0; i < m_sites.count(); ++i) {
        const QString entry = m_sites.caption(i);
        const QStringView site = address(entry);
        if (!site.startsWith(login))
            continue;
        const QStringView rest = site.mid(login.size());
        const qsizetype colon = rest.indexOf(u':');
        const QStringView entryHost = colon < 0 ? rest : rest.left(colon);
        if (entryHost.compare(host, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void VerifiedSites::recordSite(const QString &user, const QString &password,
                               const QString &host, int port, QChar status)
{
    if (findSite(user, password, host) >= 0)
        return;
    QString entry = QString(kMarker) + status + QStringLiteral("ftp://") + user + u':' + password
        + u'@' + host;
    if (port != -1)
        entry += u':' + QString::number(port);
    m_sites.append(entry);
}

bool VerifiedSites::removeSelected()
{
    const int selected = m_sites.currentIndex();
    if (selected < 0 || !m_sites.remove(selected))
        return false;
    if (m_sites.count() > 0)
        m_sites.setCurrentIndex(0);
    save();
    return true;
}

QString VerifiedSites::siteToOpen() const
{
    const int selected = m_sites.currentIndex();
    if (selected < 0)
        return {};
    return m_sites.caption(selected).mid(kMarkerLength);
}

void VerifiedSites::loadAtStartup()
{
    if (!m_sites.load(filePath()) && QFileInfo::exists(filePath())) {
        if (m_state)
            m_state->reportLoadFailure(filePath(), m_sites.fileError());
        return;
    }
    save();
}

bool VerifiedSites::save() const
{
    if (m_sites.save(filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return true;
    if (m_state)
        m_state->reportSaveFailure(filePath(), m_sites.fileError());
    return false;
}

} // namespace tunetrawl
