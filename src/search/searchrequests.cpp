#include "search/searchrequests.h"

#include "platform/appstate.h"
#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "settings/mediatable.h"
#include "settings/setup.h"

#include <array>
#include <string_view>

namespace tunetrawl {

namespace {

// The server keys are tested in this order; the options are exclusive, so at most one
// key is sent.
constexpr std::array<MediaOption, 17> kMediaKeyOrder{
    MediaOption::MP3, MediaOption::VQF, MediaOption::VOC, MediaOption::MIDI, MediaOption::WAV,
    MediaOption::MOD, MediaOption::AU,  MediaOption::ASX, MediaOption::REAL, MediaOption::QT,
    MediaOption::AVI, MediaOption::KAR, MediaOption::VIVO, MediaOption::AAC, MediaOption::MP,
    MediaOption::MP4, MediaOption::MP2,
};

// Room kept below the results tree in its frame (twips): the web picture needs more.
constexpr int kReserveWithPicture = 900;
constexpr int kReserveWithoutPicture = 400;

} // namespace

QString plusTerms(QString text)
{
    return text.replace(u' ', u'+');
}

namespace {

// Kept as typed: everything an address may hold inside a query value.
const QByteArray kQuerySafe = QByteArrayLiteral("+-._~!$'()*,;:@/?");

QString encodeTerms(QStringView terms)
{
    return QString::fromLatin1(terms.toUtf8().toPercentEncoding(kQuerySafe));
}

} // namespace

QString requestAddress(const QString &addressTemplate, const QString &terms)
{
    const QString encoded = encodeTerms(terms);
    const qsizetype bar = addressTemplate.indexOf(u'|');
    QString address = bar < 0 ? addressTemplate
                              : addressTemplate.first(bar) + encoded + addressTemplate.sliced(bar + 1);
    const qsizetype underscore = address.indexOf(u'_');
    if (underscore >= 0 && !terms.isEmpty()) {
        const qsizetype firstLength = terms.front().isHighSurrogate() && terms.size() > 1 ? 2 : 1;
        address.replace(underscore, 1, encodeTerms(QStringView(terms).first(firstLength)));
    }
    return address;
}

void AddServerRequest(AppState &app, MainView &view, Setup &setup, ItemList &requests,
                      const QString &host)
{
    setup.ensureLoaded();
    app.currentAddress = QStringLiteral("http://") + host + QStringLiteral("/index.asp?T1=|&V=2&");
    if (view.viewOption() == MainView::ViewOption::MediaFiles) {
        for (MediaOption option : kMediaKeyOrder)
            if (setup.isSelected(option))
                app.currentAddress += QStringView(kMediaOptions[size_t(option)].serverKey);
        view.setWebPictureVisible(true);
        view.setTreeReserve(kReserveWithPicture);
    } else {
        app.currentAddress += QStringLiteral("H=1");
        view.setWebPictureVisible(false);
        view.setTreeReserve(kReserveWithoutPicture);
    }
    requests.append(kServerEngineName.toString(), app.currentAddress);
}

} // namespace tunetrawl
