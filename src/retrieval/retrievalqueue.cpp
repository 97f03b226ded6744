#include "retrieval/retrievalqueue.h"

#include "platform/appstate.h"
#include "platform/dialogs.h"
#include "platform/downloadedfiles.h"
#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "platform/shellopen.h"
#include "retrieval/ftpaddress.h"
#include "retrieval/getrightlist.h"
#include "retrieval/relativelink.h"
#include "retrieval/verifiedsites.h"
#include "search/resultstree.h"
#include "search/weblink.h"

namespace tunetrawl {

namespace {

const QString kTitle = QStringLiteral("TuneTrawl!");
constexpr QChar kMarker = QChar(3);

QString withoutMarker(const QString &caption)
{
    return caption.size() >= 2 && caption.at(0) == kMarker ? caption.mid(2) : caption;
}

bool isFtpLink(const QString &link)
{
    return link.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive);
}

// The link up to and including its last "/".
QString siteOf(const QString &link)
{
    return link.left(link.lastIndexOf(u'/') + 1);
}

// Stream playlists are handed to the desktop's player, not fetched.
constexpr QLatin1StringView kPlaylistExtensions[] = {QLatin1StringView(".RAM"),
                                                     QLatin1StringView(".ASX")};

bool isPlaylist(const QString &link)
{
    const qsizetype dot = link.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : link.mid(dot).toUpper();
    for (const QLatin1StringView known : kPlaylistExtensions)
        if (extension == known)
            return true;
    return false;
}

} // namespace

RetrievalQueue::RetrievalQueue(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services))
{
}

RetrievalQueue::~RetrievalQueue()
{
    *m_alive = false;
    if (m_job)
        m_job->stop();
}

bool RetrievalQueue::busy() const
{
    return m_running || (m_s.searchRunning && m_s.searchRunning());
}

void RetrievalQueue::stop()
{
    if (!m_running)
        return;
    m_s.app.stopFlag = true;
    if (m_job)
        m_job->stop();
    m_s.app.pulse.pulse();
}

QCoro::Task<> RetrievalQueue::RetrieveItem(int index, bool searchFlag)
{
    if (busy())
        co_return; // one retrieval at a time; a second start is ignored
    m_running = true;
    const std::shared_ptr<bool> alive = m_alive;
    co_await retrieveOne(index, searchFlag);
    if (!*alive)
        co_return;
    m_running = false;
    Q_EMIT finished();
}

QCoro::Task<> RetrievalQueue::retrieveOne(int index, bool searchFlag)
{
    AppState &app = m_s.app;
    MainView &view = m_s.view;
    app.inactivity = 0;
    app.stopFlag = false;
    if (m_s.tree.number(index) == ResultsTree::kRetiredMark) {
        view.setPanel1(QStringLiteral("Invalid Link/Site."));
        co_return;
    }
    view.setSearchButtonVisible(false);
    view.setStopButtonVisible(true);
    view.setDoCaption(QStringLiteral("Stop"));

    const std::shared_ptr<bool> alive = m_alive;
    QString link = m_s.tree.text2(index);
    bool searching = false;
    if (isFtpLink(link)) {
        co_await RetrieveFTPItem(link, index);
    } else {
        if (!isWebLink(link))
            link = completeRelativeLink(link, app.currentAddress);
        if (searchFlag) {
            m_s.searchLink(link);
            searching = m_s.searchRunning && m_s.searchRunning();
        } else {
            co_await RetrieveHTTPItem(link, index);
        }
    }
    if (!*alive)
        co_return;
    // A search started on the link shows its own buttons until it ends.
    if (!searching) {
        view.setSearchButtonVisible(true);
        view.setStopButtonVisible(false);
        view.setDoCaption(QStringLiteral("Search"));
    }
}

void RetrievalQueue::setMarker(int index, QChar status)
{
    m_s.tree.setCaption(index, QString(kMarker) + status + withoutMarker(m_s.tree.caption(index)));
}

QCoro::Task<std::optional<RetrievalQueue::Finished>> RetrievalQueue::runOne(JobKind kind, QString link)
{
    const std::shared_ptr<bool> alive = m_alive;
    Job job = m_s.makeJob(kind, link);
    m_job = job.job.get();
    const int code = co_await runJob(*job.job);
    if (!*alive)
        co_return std::nullopt;
    m_job = nullptr;
    co_return Finished{code, job.names(), m_s.app.stopFlag};
}

QCoro::Task<> RetrievalQueue::RetrieveFTPItem(QString link, int index)
{
    AppState &app = m_s.app;
    MainView &view = m_s.view;
    view.setPanel2({});
    view.setDownloadMenuEnabled(false);
    view.setSearchBoxEnabled(false);
    view.setStopButtonVisible(true);
    view.setSearchButtonVisible(false);

    const std::optional<Finished> finished = co_await runOne(JobKind::Ftp, link);
    if (!finished)
        co_return;
    const auto &[code, names, stopped] = *finished;

    QChar status = VerifiedSites::Stopped;
    if (!stopped && code == 0) {
        if (!names.localName.isEmpty())
            m_s.downloaded.add(names.localName, DownloadedFiles::AddedBy::Ftp);
        status = VerifiedSites::Retrieved;
        setMarker(index, status);
    } else if (!stopped && code == 255) {
        status = VerifiedSites::Busy;
        setMarker(index, status);
    } else if (!stopped) {
        // The site is unusable: retire every item it serves. A link without a host
        // matches no other item (an empty host would be "contained" in every link).
        status = u'2';
        const QString host = names.host.toUpper();
        for (int i = 0; i < m_s.tree.count(); ++i) {
            if (i == index || (!host.isEmpty() && m_s.tree.text2(i).toUpper().contains(host))) {
                setMarker(i, status);
                m_s.tree.setNumber(i, ResultsTree::kRetiredMark);
            }
        }
    }

    AddToGetRightList(app.appDir, app.destDir, names.fileName, link);
    if (code == 0 || (code == 255 && !stopped)) {
        if (VerifiedSites *sites = m_s.verifiedSites ? m_s.verifiedSites() : nullptr)
            sites->recordSite(names.user, names.password, names.host, names.port, status);
    }
    if (stopped)
        view.setPanel1(QStringLiteral("Cancelled."));
    view.setDownloadMenuEnabled(true);
    view.setStopButtonVisible(false);
    view.setSearchButtonVisible(true);
    view.setSearchBoxEnabled(true);
}

QCoro::Task<> RetrievalQueue::RetrieveHTTPItem(QString link, int index)
{
    Q_UNUSED(index) // the item is found again by its link
    AppState &app = m_s.app;
    MainView &view = m_s.view;
    view.setPanel2({});
    view.setStopButtonVisible(true);
    view.setSearchButtonVisible(false);
    view.setSearchBoxEnabled(false);

    const std::optional<Finished> finished = co_await runOne(JobKind::Http, link);
    if (!finished)
        co_return;
    const auto &[code, names, stopped] = *finished;

    QChar status = u'2';
    if (!stopped && code == 0) {
        if (!names.localName.isEmpty())
            m_s.downloaded.add(names.localName, DownloadedFiles::AddedBy::Http);
        status = u'3';
    }
    AddToGetRightList(app.appDir, app.destDir, names.fileName, link);
    if (!stopped) {
        const int found = m_s.tree.findText2(link);
        if (found >= 0) {
            m_s.tree.setNumber(found, ResultsTree::kRetiredMark);
            setMarker(found, status);
        }
    } else {
        view.setPanel1(QStringLiteral("Cancelled."));
    }
    view.setStopButtonVisible(false);
    view.setSearchButtonVisible(true);
    view.setSearchBoxEnabled(true);
}

QCoro::Task<> RetrievalQueue::retrieveSelected()
{
    if (busy())
        co_return;
    m_running = true;
    const std::shared_ptr<bool> alive = m_alive;
    ItemList &tree = m_s.tree;
    tree.setDisplaySwitch1(false);
    // One pass in index order: items selected behind the position are not picked up.
    const int count = tree.count();
    for (int i = 0; i < count && i < tree.count(); ++i) {
        if (!tree.isSelected(i))
            continue;
        co_await retrieveOne(i, false);
        if (!*alive)
            co_return;
        if (m_s.app.stopFlag)
            break;
        tree.setSelected(i, false);
    }
    m_s.view.setPanel1(QStringLiteral("Done"));
    m_s.view.setPanel2({});
    tree.setDisplaySwitch1(true);
    m_running = false;
    Q_EMIT finished();
}

QCoro::Task<> RetrievalQueue::activate()
{
    ItemList &tree = m_s.tree;
    if (m_s.view.viewOption() == MainView::ViewOption::Websites) {
        if (tree.currentIndex() >= 0)
            co_await openWithDesktop(tree.text2(tree.currentIndex()));
        co_return;
    }
    if (busy())
        co_return;
    m_s.app.stopFlag = false;
    m_s.view.setPanel2({});
    m_s.view.setPanel1({});
    const int index = tree.currentIndex();
    if (index < 0)
        co_return;
    m_running = true;
    const std::shared_ptr<bool> alive = m_alive;
    tree.setDisplaySwitch1(false);
    const QString link = tree.text2(index);
    if (isPlaylist(link))
        co_await openWithDesktop(link);
    else
        co_await retrieveOne(index, false);
    if (!*alive)
        co_return;
    tree.setDisplaySwitch1(true);
    m_running = false;
    Q_EMIT finished();
}

void RetrievalQueue::click()
{
    const int index = m_s.tree.currentIndex();
    if (index < 0)
        return;
    const QString link = m_s.tree.text2(index);
    MainView &view = m_s.view;
    view.setPanel1(link);
    if (link.contains(QLatin1String("FTP://"), Qt::CaseInsensitive)) {
        view.setSiteCaption(QStringLiteral("No Website Available."));
    } else if (view.viewOption() == MainView::ViewOption::MediaFiles
               && index <= m_s.siteList.count()) {
        // The page the file was found on; past the last entry there is none.
        if (index < m_s.siteList.count())
            view.setSiteCaption(m_s.siteList.caption(index));
    } else if (containsWebLink(link)) {
        view.setSiteCaption(siteOf(link));
    }
}

QCoro::Task<> RetrievalQueue::rightClick()
{
    const int index = m_s.tree.currentIndex();
    if (index <= 0 || busy())
        co_return;
    const QString link = m_s.tree.text2(index);
    const std::shared_ptr<bool> alive = m_alive;
    if (isWebLink(link)) {
        co_await openWithDesktop(siteOf(link));
        if (!*alive)
            co_return;
    }
    co_await RetrieveItem(index, true);
}

void RetrievalQueue::selectAll()
{
    m_s.tree.selectAll();
}

void RetrievalQueue::deselectAll()
{
    m_s.tree.clearSelection();
}

QCoro::Task<> RetrievalQueue::exportList()
{
    const QString appDir = m_s.app.appDir;
    const GetRightExport list = ExportGetRightList(appDir);
    const std::shared_ptr<bool> alive = m_alive;
    // Without a program for the list the message is shown all the same.
    if (!list.path.isEmpty())
        (void)co_await m_s.shell.open(list.path);
    if (!*alive)
        co_return;
    co_await m_s.dialogs.message(kTitle, MessageIcon::Information, list.message);
    if (!list.path.isEmpty())
        DeleteGetRightList(appDir);
}

QCoro::Task<> RetrievalQueue::exportSelected()
{
    const ItemList &tree = m_s.tree;
    for (int i = 0; i < tree.count(); ++i) {
        if (tree.isSelected(i)) {
            const QString link = tree.text2(i);
            AddToGetRightList(m_s.app.appDir, m_s.app.destDir, GetFileName(link), link);
        }
    }
    co_await exportList();
}

QCoro::Task<> RetrievalQueue::openWithDesktop(QString target)
{
    const std::shared_ptr<bool> alive = m_alive;
    const ShellOpen::Result result = co_await m_s.shell.open(std::move(target));
    if (!*alive || result.message().isEmpty())
        co_return;
    co_await m_s.dialogs.message(kTitle, MessageIcon::None, result.message());
}

} // namespace tunetrawl
