#include "search/searchrequests.h"

#include "platform/appstate.h"
#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "settings/mediaoption.h"
#include "settings/setup.h"

#include <array>
#include <string_view>

namespace tunetrawl {

namespace {

struct MediaKey
{
    MediaOption option;
    std::u16string_view key;
};

// Tested in this order; the options are exclusive, so at most one key is sent.
// "Compressed" has no key.
constexpr std::array<MediaKey, 17> kMediaKeys{{
    {MediaOption::MP3, u"MP3=1&"},   {MediaOption::VQF, u"VQF=1&"},
    {MediaOption::VOC, u"VOC=1&"},   {MediaOption::MIDI, u"MID=1&"},
    {MediaOption::WAV, u"WAV=1&"},   {MediaOption::MOD, u"MOD=1&"},
    {MediaOption::AU, u"AU=1&"},     {MediaOption::ASX, u"ASX=1&"},
    {MediaOption::REAL, u"RA=1&"},   {MediaOption::QT, u"MOV=1&"},
    {MediaOption::AVI, u"AVI=1&"},   {MediaOption::KAR, u"KAR=1&"},
    {MediaOption::VIVO, u"VIVO=1&"}, {MediaOption::AAC, u"AAC=1&"},
    {MediaOption::MP, u"MPEG=1&"},   {MediaOption::MP4, u"MP4=1&"},
    {MediaOption::MP2, u"MP2=1&"},
}};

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
        for (const MediaKey &k : kMediaKeys)
            if (setup.isSelected(k.option))
                app.currentAddress += QStringView(k.key);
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
