#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include "search/anchortext.h"
#include "search/thoroughscanner.h"

namespace tunetrawl {

// The part of one result page that link extraction has not consumed yet, as the bytes
// the server sent. Only what extraction keeps (addresses, anchor texts) is decoded, in
// the page's character set. Extraction consumes from the front; the consumed part is
// dropped once it outweighs the rest, so the buffer never holds much more than the rest
// and no byte is copied more than a bounded number of times, however the page is cut.
class PageBuffer final
{
public:
    enum class Charset { Utf8, Windows1252, Other };

    // While no anchor is pending, the literal scanner keeps this much of the rest: its
    // end may begin an anchor, and the rest is what the debug window shows (23000
    // characters fit in any encoding) and where page errors are looked for.
    static constexpr qsizetype kKeptRest = 96 * 1024;

    // Empties the buffer; the character set goes back to UTF-8.
    void clear();
    // The charset label of the response ("utf-8", "iso-8859-1", ...); unknown or
    // empty labels mean UTF-8. Latin-1 labels mean Windows-1252, as in browsers.
    void setCharset(QByteArrayView label);
    Charset charset() const { return m_charset; }

    void append(QByteArrayView chunk) { m_bytes.append(chunk); }
    // A text appended as UTF-8.
    void append(QStringView chunk) { m_bytes.append(chunk.toUtf8()); }

    QByteArrayView bytes() const { return QByteArrayView(m_bytes).sliced(m_head); }
    qsizetype size() const { return m_bytes.size() - m_head; }
    bool isEmpty() const { return size() == 0; }
    // Bytes held, the consumed part not yet dropped included.
    qsizetype storedBytes() const { return m_bytes.size(); }
    // Blanks and quotes stepped over after the "=" of anchors, over the page's life.
    qsizetype valueSkipSteps() const { return m_valueSkipSteps; }

    // The whole rest decoded; valid until the next call of a member function.
    QStringView rest() const;
    // At most `maxChars` characters from the start of the rest.
    QString restText(qsizetype maxChars) const;
    // Whether the rest holds the ASCII text `needle`.
    bool restContains(QByteArrayView needle) const;

    // Decodes bytes of this page. With `maxChars` >= 0 at most that many characters
    // are returned; with `cutAtEnd` an incomplete character at the end is left out
    // (the bytes end where the received data ends).
    QString decode(QByteArrayView bytes, qsizetype maxChars = -1, bool cutAtEnd = false) const;
    // The same into `out`, reusing its storage: the short ASCII addresses and texts of
    // anchors then cost no allocation.
    void decodeInto(QString &out, QByteArrayView bytes, qsizetype maxChars = -1,
                    bool cutAtEnd = false) const;
    // The same for the address of an anchor being handed on; valid until the next call.
    QStringView decodeAddress(QByteArrayView bytes);
    // The same for its text.
    QStringView decodeText(QByteArrayView bytes, qsizetype maxChars, bool cutAtEnd);

    // How far a forward search for one needle got. Extraction asks for the next
    // occurrence from positions that only move forward, so each byte is looked at a
    // bounded number of times in all.
    struct Search
    {
        qsizetype from = 0;   // the last search started here
        qsizetype found = -1; // and found the needle here; -1: none before `scanned`
        qsizetype scanned = 0;
    };

private:
    friend class LinkExtractor;
    friend class ThoroughScanner;

    // Plain ASCII widened into `wide`, anything else decoded into `scratch`.
    QStringView decodeVia(WideText &wide, QString &scratch, QByteArrayView bytes, qsizetype maxChars,
                          bool cutAtEnd);

    // Storage up to this many bytes stays allocated between chunks (a chunk is at most
    // 64 KiB).
    static constexpr qsizetype kKeptCapacity = 256 * 1024;

    // Drops the consumed part when that pays; returns by how much positions moved.
    qsizetype dropConsumed();

    QByteArray m_bytes;
    qsizetype m_head = 0;       // start of the unconsumed rest in m_bytes
    Charset m_charset = Charset::Utf8;
    QByteArray m_charsetName;   // with Charset::Other
    mutable QString m_decodedRest;
    // Reused by the scanners for the anchor being handed on.
    QString m_addressScratch;
    QString m_textScratch;
    // ASCII addresses and texts widened without the bookkeeping of a QString.
    WideText m_wideAddress;
    WideText m_wideText;

    qsizetype m_anchorFrom = 0; // where the next search for an anchor starts
    Search m_anchor;
    Search m_equals;
    Search m_restClose;
    Search m_addressEnd;
    Search m_textClose;
    Search m_quote;
    // How far the blanks and quotes after the "=" at m_valueEquals have been skipped,
    // so an anchor waiting for its end resumes there with every chunk.
    qsizetype m_valueEquals = -1;
    qsizetype m_valueFrom = 0;
    qsizetype m_valueSkipSteps = 0;

    ThoroughScanner::State m_thorough;
};

inline AnchorAddress::AnchorAddress(PageBuffer &page, QByteArrayView bytes)
    : m_page(page), m_bytes(bytes), m_asciiBytesAreCharacters(page.charset() != PageBuffer::Charset::Other)
{
}

} // namespace tunetrawl
