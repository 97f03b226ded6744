#pragma once

#include <QString>
#include <QStringView>

namespace tunetrawl {

// The part of one result page that link extraction has not consumed yet. Extraction
// consumes from the front; the consumed part is dropped once it outweighs the rest,
// so the buffer never holds much more than the rest and no character is copied more
// than a bounded number of times, however the page is cut into chunks.
class PageBuffer final
{
public:
    void clear();
    void append(QStringView chunk);

    QStringView rest() const { return QStringView(m_text).sliced(m_head); }
    qsizetype size() const { return m_text.size() - m_head; }
    bool isEmpty() const { return size() == 0; }

    // How far a forward search for one needle got. Extraction asks for the next
    // occurrence from positions that only move forward, so each character is looked
    // at a bounded number of times in all.
    struct Search
    {
        qsizetype from = 0;   // the last search started here
        qsizetype found = -1; // and found the needle here; -1: none before `scanned`
        qsizetype scanned = 0;
    };

private:
    friend class LinkExtractor;

    // Storage up to this many characters stays allocated between chunks (a chunk is at
    // most 64 KiB).
    static constexpr qsizetype kKeptCapacity = 256 * 1024;

    void dropConsumed();

    QString m_text;
    qsizetype m_head = 0;       // start of the unconsumed rest in m_text
    qsizetype m_anchorFrom = 0; // where the next search for an anchor starts
    Search m_anchor;
    Search m_equals;
    Search m_restClose;
    Search m_addressEnd;
    Search m_textClose;
    Search m_quote;
};

} // namespace tunetrawl
