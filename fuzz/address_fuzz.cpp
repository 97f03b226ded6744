// FTP and web links from a hostile page: splitting never fails, and a local file name
// taken from any link stays directly inside the destination directory.
#include "fuzzcheck.h"
#include "retrieval/ftpaddress.h"
#include "retrieval/localfile.h"
#include "retrieval/relativelink.h"

#include <QDir>

#include <cstdint>

using namespace tunetrawl;

namespace {

const QString DestDir = QStringLiteral("/srv/music/dest/");

void checkLocalName(const QString &linkFileName)
{
    const auto file = LocalFile::forLink(DestDir, linkFileName);
    if (!file)
        return;
    const QString &name = file->name();
    fuzzCheck(isSafeFileName(name), "accepted names are safe", name);
    fuzzCheck(file->path() == DestDir + name, "path is directory plus name", file->path());
    fuzzCheck(file->partPath() == file->path() + QStringLiteral(".part"), "part beside the file");
    const QString clean = QDir::cleanPath(file->path());
    fuzzCheck(clean.startsWith(DestDir) && !clean.mid(DestDir.size()).contains(u'/'),
              "stays directly in the destination", clean);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // First line: the link; the rest: the base address of the page it was on.
    const qsizetype cut = input.indexOf(u'\n');
    const QString link = cut < 0 ? input : input.left(cut);
    const QString base = cut < 0 ? QString() : input.mid(cut + 1);

    for (const QString &address : {link, QStringLiteral("ftp://") + link}) {
        const QString dir = GetFTPDir(address);
        fuzzCheck(dir.startsWith(u'/'), "the directory is absolute", dir);
        (void)GetFTPHost(address);
        (void)GetFTPLogin(address);
        checkLocalName(GetFileName(address));
    }
    const QString absolute = completeRelativeLink(link, base);
    checkLocalName(GetFileName(absolute));
    checkLocalName(link);
    return 0;
}
